-- Code tables shipped with every installation.

INSERT INTO tblqjbh (qjbh, qjbhmc) VALUES ('0', '抢救项目');
INSERT INTO tblqjbh (qjbh, qjbhmc) VALUES ('1', '保护项目');

-- Minimum amounts per funding source (万元): 0 central, 1 provincial, 2 other; 0 means no minimum.
INSERT INTO TBLSBJE (SBJELX, SBJEXX) VALUES (0, 1);
INSERT INTO TBLSBJE (SBJELX, SBJEXX) VALUES (1, 0);
INSERT INTO TBLSBJE (SBJELX, SBJEXX) VALUES (2, 0);

-- Review states; the first three have fixed meaning.
INSERT INTO tblshzt (ztbm, zt, sb) VALUES (1, '同意立项', '1');
INSERT INTO tblshzt (ztbm, zt, sb) VALUES (2, '同意调整后立项', '1');
INSERT INTO tblshzt (ztbm, zt, sb) VALUES (3, '不予立项', '0');
INSERT INTO tblshzt (ztbm, zt, sb) VALUES (4, '暂缓立项', '0');

-- Rescue methods.
INSERT INTO tblqjfs (bm, qjfs) VALUES (1, '修裱');
INSERT INTO tblqjfs (bm, qjfs) VALUES (2, '去酸');
INSERT INTO tblqjfs (bm, qjfs) VALUES (3, '缩微');
INSERT INTO tblqjfs (bm, qjfs) VALUES (4, '数字化');
INSERT INTO tblqjfs (bm, qjfs) VALUES (5, '复制');
INSERT INTO tblqjfs (bm, qjfs) VALUES (6, '声像档案转换');
INSERT INTO tblqjfs (bm, qjfs) VALUES (7, '征集');
INSERT INTO tblqjfs (bm, qjfs) VALUES (8, '购置');

-- Review reasons per state.
INSERT INTO tblshly (bm, ztbm, ly) VALUES (1, 1, '项目必要，预算合理');
INSERT INTO tblshly (bm, ztbm, ly) VALUES (2, 2, '项目必要，预算偏高，调整后立项');
INSERT INTO tblshly (bm, ztbm, ly) VALUES (3, 2, '抢救数量核减后立项');
INSERT INTO tblshly (bm, ztbm, ly) VALUES (4, 3, '不属于重点档案抢救范围');
INSERT INTO tblshly (bm, ztbm, ly) VALUES (5, 3, '申报材料不完整');
INSERT INTO tblshly (bm, ztbm, ly) VALUES (6, 4, '需补充工作方案后再审');
