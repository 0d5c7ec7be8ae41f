-- Which user belongs to which group; a user may belong to several groups. The
-- rights views read a user's rights through the groups listed here.
create table s_group_members (
  user_id  integer default 0,
  group_id integer default 0
)
go
