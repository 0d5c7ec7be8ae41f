-- Accepting and sending is an action of its own, for the exchange groups only.
do $$
declare
  root_id integer;
begin
  select rec_id into root_id from s_permissions where code = 'rootDocOperations' order by rec_id limit 1;
  if exists (select 1 from s_permissions where code = 'DOAGREE') then
    update s_permissions
    set name = 'Акцептовать и отправить', description = 'Разрешение на акцептовать и отправить'
    where code = 'DOAGREE';
  else
    insert into s_permissions (code, name, description, parent_id, sort_order)
    values ('DOAGREE', 'Акцептовать и отправить', 'Разрешение на акцептовать и отправить', root_id, 20);
  end if;
end $$
go
delete from s_perm_items
where permission_id in (select rec_id from s_permissions where code = 'DOAGREE')
  and group_id is not null
  and group_id not in (select group_id from s_groups
                       where group_name in ('Все разрешения', 'Участники ЭДО с КВБ', 'Участники клиринга',
                                            'Участники ЭДО с депозитариями', 'Участники ЭДО с регистраторами', 'Дилеры'))
go
insert into s_perm_items (relation_kind, user_id, group_id, permission_id)
select 1, null, g.group_id, p.rec_id
from s_groups g
cross join s_permissions p
where p.code = 'DOAGREE'
  and g.group_name in ('Все разрешения', 'Участники ЭДО с КВБ', 'Участники клиринга',
                       'Участники ЭДО с депозитариями', 'Участники ЭДО с регистраторами', 'Дилеры')
  and not exists (select 1 from s_perm_items i where i.group_id = g.group_id and i.permission_id = p.rec_id)
order by g.group_id
go
-- The administrators keep every permission through the group that has them all.
insert into s_group_members (user_id, group_id)
select distinct m.user_id, everything.group_id
from s_group_members m
join s_groups admins on admins.group_id = m.group_id and admins.group_name = 'Администраторы'
cross join s_groups everything
where everything.group_name = 'Все разрешения'
  and not exists (select 1 from s_group_members x where x.user_id = m.user_id and x.group_id = everything.group_id)
order by 1
go
-- Once: the administrators' group keeps only the administration actions and
-- has no members of its own.
do $$
begin
  if exists (select 1 from control where systemid = 'FIX' and varname = 'ADMIN_GROUP_UPDATED') then
    return;
  end if;
  delete from s_group_members
  where group_id in (select group_id from s_groups where group_name = 'Администраторы');
  delete from s_perm_items
  where group_id in (select group_id from s_groups where group_name = 'Администраторы')
    and permission_id in (select p.rec_id
                          from s_permissions p
                          join s_permissions parent on parent.rec_id = p.parent_id
                          where parent.code <> 'rootAdministration');
  insert into s_perm_items (relation_kind, user_id, group_id, permission_id)
  select 1, null, g.group_id, p.rec_id
  from s_groups g
  cross join s_permissions p
  where g.group_name = 'Администраторы'
    and p.code = 'rootAdministration'
    and not exists (select 1 from s_perm_items i where i.group_id = g.group_id and i.permission_id = p.rec_id);
  insert into control (systemid, varname, description)
  values ('FIX', 'ADMIN_GROUP_UPDATED', 'Если есть, то группа администраторы чистилась от лишних разрешений');
end $$
go
