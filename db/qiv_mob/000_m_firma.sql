-- Central company directory: where each company's database lives.
CREATE TABLE m_firma (
    nume_firma varchar(200) PRIMARY KEY,
    ip         text,
    port       integer,
    db_name    text,
    activ      boolean DEFAULT true
);
