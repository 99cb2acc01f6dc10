-- Until when (server time) the sender of a claim still 'trimis' may be calling: the time-out of
-- the request it makes, from the moment it claimed, renewed before the request that creates the
-- work. A claim whose advisory lock no session holds is taken for gone only past it; before, its
-- sender has lost its database session but its call may still be answered. Claims made before
-- this column have none, and are judged by their lock alone.
ALTER TABLE lucru_extern ADD COLUMN IF NOT EXISTS raspuns_pana timestamptz;

