-- The right to erase documents for good, under the administration actions,
-- after the last of them; kept when a right of that code exists in any case.
insert into s_permissions (code, name, description, parent_id, sort_order)
select 'ERASEDOC', 'Уничтожение документов', 'Уничтожение документов без возможности восстановления',
       root.rec_id,
       coalesce((select max(c.sort_order) from s_permissions c where c.parent_id = root.rec_id), 0) + 1
  from (select (select rec_id from s_permissions where code = 'rootAdministration') as rec_id) root
 where not exists (select 1 from s_permissions where upper(code) = 'ERASEDOC')
go
