-- The REPO rate and the eligibility type of order 18 (the threshold is widened
-- by the step itself, views kept).
alter table order18 add column if not exists repo_rate varchar(21) null
go
alter table order18 add column if not exists elig_type varchar(12) null
go
