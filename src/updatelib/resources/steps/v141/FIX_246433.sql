-- Rights of user groups that no longer exist are removed.
delete from s_users_doc_categories_rights r
 where r.group_id is not null and not exists (select 1 from s_groups g where g.group_id = r.group_id)
go
delete from s_users_doc_rights r
 where r.group_id is not null and not exists (select 1 from s_groups g where g.group_id = r.group_id)
go
