-- Year script: creates the tables of one report year. [year] stands for the new year, [year1] for Y + year.
-- Lines starting with "--", "/*" or "#" are comments; a statement ends with a line ending in ";" or a line
-- holding "/" alone. Statements run one by one; the first failing one stops the script.
--
-- The column order of tblxm[year] is a package format: packages are inserted positionally. It is documented
-- in docs/schema.md and must only ever grow at the end.

CREATE TABLE tblxm[year] (
    xmls      INTEGER NOT NULL,
    qjbh      TEXT NOT NULL,
    dwbm      TEXT NOT NULL,
    xmmc      TEXT,
    sqsj      TEXT,
    sszq      INTEGER,
    qjfs      TEXT,
    sl        INTEGER,
    tckmj     REAL,
    zjsb      INTEGER,
    zysbjf    REAL,
    sjsbjf    REAL,
    qtjf      REAL,
    sjhdzyjf  REAL,
    sjhdsjjf  REAL,
    sjhdqtjf  REAL,
    qjgznrjj  TEXT,
    qjgznr    INTEGER,
    SFZC      TEXT,
    SJZJSHZT  TEXT,
    SJZJSHLY  TEXT,
    ZYZJSHZT  TEXT,
    ZYZJSHYJ  TEXT,
    ZJHDJF    REAL,
    ZYZZHDJF  REAL,
    ZYSFZC    TEXT,
    XMBZ      TEXT,
    ZYZZSHZT  char(255),
    ZYZZSHYJ  char(255),
    ZYZJSFZC  char(255) DEFAULT '',
    TOQCID    char(20)
);
CREATE INDEX ix_tblxm[year]_key ON tblxm[year] (dwbm, qjbh, xmls);

-- bz is a memo: declared LONGTEXT (text affinity) so that packages carry it with the memo type code 203.
CREATE TABLE tblbz[year] (
    bm   INTEGER NOT NULL,
    dwbm TEXT NOT NULL,
    bz   LONGTEXT
);
CREATE INDEX ix_tblbz[year]_key ON tblbz[year] (dwbm, bm);

CREATE TABLE tblly[year] (
    dwbm TEXT NOT NULL,
    gznr INTEGER,
    sqsj TEXT
);
CREATE INDEX ix_tblly[year]_key ON tblly[year] (dwbm);

CREATE TABLE tbltjdashyj[year] (
    dwbm    TEXT NOT NULL,
    tjdayj  INTEGER,
    tjdafzr TEXT,
    tjdasj  TEXT
);
CREATE INDEX ix_tbltjdashyj[year]_key ON tbltjdashyj[year] (dwbm);

CREATE TABLE tbltjczshyj[year] (
    dwbm    TEXT NOT NULL,
    tjczyj  INTEGER,
    tjczfzr TEXT,
    tjczsj  TEXT
);
CREATE INDEX ix_tbltjczshyj[year]_key ON tbltjczshyj[year] (dwbm);

CREATE TABLE tblkzs[year] (
    xzqhbm TEXT NOT NULL,
    kzs    REAL,
    kzbl   REAL
);
CREATE INDEX ix_tblkzs[year]_key ON tblkzs[year] (xzqhbm);

INSERT INTO tblnd (DQND, valid) VALUES ([year], 0);
