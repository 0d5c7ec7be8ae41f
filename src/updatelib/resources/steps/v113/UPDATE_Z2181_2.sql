-- A description of a repository message.
alter table rpz2_docs add column if not exists description varchar(255)
go
-- The categories the login user may see: those given to the user or to a
-- group of the user, the depository's order and report lists for a user with
-- a right on any order, and the repository's patterns for a user with a right
-- on any repository document.
drop view if exists v_users_doc_categories_rights
go
create view v_users_doc_categories_rights as
  with me as (
    select u.user_id from s_users u where u.user_code = f_current_user_code()
  ), my_groups as (
    select gm.group_id from s_group_members gm join me on me.user_id = gm.user_id
  ), my_doc_types as (
    select distinct r.doc_type
      from s_users_doc_rights ur
      join doc_type_code_reference r on r.rec_id = ur.doc_type_code_rec_id
     where ur.user_id in (select user_id from me) or ur.group_id in (select group_id from my_groups)
  )
  select cr.doc_category_id
    from s_users_doc_categories_rights cr
   where cr.user_id in (select user_id from me) or cr.group_id in (select group_id from my_groups)
  union
  select c.doc_category_id
    from doc_categories c
   where (c.code in ('kvbReports', 'kvbOrders', 'kvbReportInfoRequests', 'kvbReportDepoOrders', 'kvbOrderTemplates')
          and exists (select 1 from my_doc_types t where t.doc_type = 'ORDER'))
      or (c.code = 'rpzPatterns' and exists (select 1 from my_doc_types t where t.doc_type = 'REPOZIT2'))
go
