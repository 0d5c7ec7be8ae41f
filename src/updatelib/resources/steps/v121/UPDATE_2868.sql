-- The traders' group no longer sees the rests; it calculates the securities'
-- prices of the collateral service instead. Nothing happens without the group,
-- and a second run changes nothing.

delete from s_perm_items i
using s_permissions p, s_groups g
where p.rec_id = i.permission_id
  and p.code = 'SHOWREST'
  and g.group_id = i.group_id
  and g.group_name = 'Трейдеры'
go
insert into s_perm_items (permission_id, group_id)
select p.rec_id, g.group_id
from s_permissions p
cross join s_groups g
where p.code = 'SUOCALCPRICE'
  and g.group_name = 'Трейдеры'
  and not exists (select 1 from s_perm_items i where i.permission_id = p.rec_id and i.group_id = g.group_id)
go
