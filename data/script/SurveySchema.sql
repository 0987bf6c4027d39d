-- Tables of the survey database (db/dak.db). The column order of tblxm is a package format (nd last).

CREATE TABLE tblxm (
    xmls   INTEGER NOT NULL,
    qjbh   TEXT,
    dwbm   TEXT NOT NULL,
    xmmc   TEXT,
    DAZL   INTEGER,
    YNQJSL INTEGER,
    YIQJSL INTEGER,
    DQJSL  INTEGER,
    ZYSBJF REAL,
    SJSBJF REAL,
    QTJF   REAL,
    nd     INTEGER
);
CREATE INDEX ix_tblxm_key ON tblxm (dwbm, xmls);

CREATE TABLE tbldw (
    dwbm    TEXT PRIMARY KEY,
    dwmc    TEXT,
    dwlx    TEXT,
    xzqhbm  TEXT,
    sjdwbm  TEXT,
    dwjc    INTEGER,
    sheng   TEXT,
    shi     TEXT,
    xian    TEXT,
    mm      TEXT,
    fzr     TEXT,
    lxdh    TEXT,
    txdz    TEXT,
    dzyx    TEXT,
    kfjzmj  REAL,
    symj    REAL,
    gcdazl  INTEGER,
    gjzddas INTEGER,
    ND      INTEGER,
    ZF1     TEXT,
    ZF2     TEXT,
    ZF3     TEXT,
    ZF4     TEXT,
    ZF5     TEXT,
    SZ1     REAL,
    SZ2     REAL,
    SZ3     REAL,
    SZ4     REAL,
    SZ5     REAL
);
CREATE INDEX ix_tbldw_xzqhbm ON tbldw (xzqhbm);
CREATE INDEX ix_tbldw_sjdwbm ON tbldw (sjdwbm);

CREATE TABLE tblxzqh (
    XZQHBM TEXT PRIMARY KEY,
    XZQHMC TEXT,
    JHDL   INTEGER DEFAULT 0,
    SGX    INTEGER DEFAULT 0
);
