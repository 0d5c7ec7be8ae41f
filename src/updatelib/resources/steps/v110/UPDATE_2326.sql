-- The groups that see the rests may also calculate prices over them.
insert into s_perm_items (relation_kind, user_id, group_id, permission_id)
select i.relation_kind, i.user_id, i.group_id, suo.rec_id
from s_perm_items i
join s_permissions showrest on showrest.rec_id = i.permission_id and showrest.code = 'SHOWREST'
join s_groups g on g.group_id = i.group_id and g.group_name in ('Администраторы', 'Трейдеры', 'Все разрешения')
cross join s_permissions suo
where suo.code = 'SUOCALCPRICE'
  and not exists (select 1 from s_perm_items x where x.group_id = i.group_id and x.permission_id = suo.rec_id)
order by i.rec_id
go
