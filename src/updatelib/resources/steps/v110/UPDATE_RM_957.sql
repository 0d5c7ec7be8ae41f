-- The categories the login user may see: those given to the user or to one of
-- the user's groups, and the order and report folders when the user (or a
-- group of the user) has a right on an order type. The login user is the one
-- whose code is the workstation's login name (without a domain part) set on
-- the connection.
create view v_users_doc_categories_rights as
select
  cr.doc_category_id
from
  s_users_doc_categories_rights cr
  join s_users u on u.user_code = substr(f_current_user_code()::text, strpos(f_current_user_code()::text, '\') + 1)::citext
  left join s_group_members gm on gm.user_id = u.user_id
  left join s_groups g on g.group_id = gm.group_id
where
  cr.user_id = u.user_id
  or cr.group_id = g.group_id
union
select
  c.doc_category_id
from
  doc_categories c
where
  c.code in ('kvbReports', 'kvbOrders', 'kvbReportInfoRequests', 'kvbReportDepoOrders', 'kvbOrderTemplates')
  and exists (select 1
              from s_users_doc_rights ur
              join doc_type_code_reference r on r.rec_id = ur.doc_type_code_rec_id and r.doc_type = 'ORDER'
              join s_users u on u.user_code = substr(f_current_user_code()::text, strpos(f_current_user_code()::text, '\') + 1)::citext
              left join s_group_members gm on gm.user_id = u.user_id
              left join s_groups g on g.group_id = gm.group_id
              where ur.user_id = u.user_id or ur.group_id = g.group_id)
