-- The demo company in the central directory. scripts/demo sets ip and port to its own cluster
-- at every start (the cluster's port is chosen anew each time).
INSERT INTO m_firma (nume_firma, ip, port, db_name, activ)
VALUES ('Demo', '127.0.0.1', 5432, 'wqiv_demo', true);
