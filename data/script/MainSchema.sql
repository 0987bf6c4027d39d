-- Tables of the main database (db/da.db) that exist once. The per-year tables come from Script.sql.

CREATE TABLE tblnd (
    DQND  INTEGER,
    valid INTEGER DEFAULT 0
);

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
    xzqhbm TEXT PRIMARY KEY,
    xzqhmc TEXT,
    jhdl   INTEGER DEFAULT 0,
    sgx    INTEGER DEFAULT 0
);

CREATE TABLE tblzj (
    zjbm  INTEGER PRIMARY KEY,
    yhm   TEXT,
    mm    TEXT,
    xm    TEXT,
    gzdw  TEXT,
    zwjb  TEXT,
    lxdh  TEXT,
    dwbm  TEXT,
    zb    INTEGER,
    xzfzr TEXT
);

CREATE TABLE tblzjqx (
    zjbm   INTEGER,
    xzqhbm TEXT
);

CREATE TABLE tblqjfs (
    bm   INTEGER PRIMARY KEY,
    qjfs TEXT
);

CREATE TABLE tblshzt (
    ztbm INTEGER PRIMARY KEY,
    zt   TEXT,
    sb   TEXT
);

CREATE TABLE tblshly (
    bm   INTEGER PRIMARY KEY,
    ztbm INTEGER,
    ly   TEXT
);

CREATE TABLE tblqjbh (
    qjbh   TEXT PRIMARY KEY,
    qjbhmc TEXT
);

CREATE TABLE TBLSBJE (
    SBJELX INTEGER PRIMARY KEY,
    SBJEXX REAL
);
