-- The category of the registrars' owner-list reports is gone, with everything
-- that hangs on it.
delete from doc_list_columns
where doc_category_id in (select doc_category_id from doc_categories where code = 'kvbCorpListRegReports')
go
delete from doc_filters
where doc_category in (select doc_category_id from doc_categories where code = 'kvbCorpListRegReports')
go
delete from s_users_doc_categories_rights
where doc_category_id in (select doc_category_id from doc_categories where code = 'kvbCorpListRegReports')
go
delete from doc_category_doc_type_codes
where doc_category_id in (select doc_category_id from doc_categories where code = 'kvbCorpListRegReports')
go
delete from doc_categories where code = 'kvbCorpListRegReports'
go

-- Corporate actions and advices without a code are not shown on their own.
delete from doc_category_doc_type_codes
where doc_type_code_rec_id in (select rec_id from doc_type_code_reference
                               where doc_type in ('CORPACT', 'OLADVICE') and order_type_id is null)
go
delete from s_users_doc_rights
where doc_type_code_rec_id in (select rec_id from doc_type_code_reference
                               where doc_type in ('CORPACT', 'OLADVICE') and order_type_id is null)
go
delete from doc_type_code_reference where doc_type in ('CORPACT', 'OLADVICE') and order_type_id is null
go

-- The owner-list requests and notices were listed twice: the older row goes.
do $$
declare
  t text;
  first_id integer;
begin
  foreach t in array array['OWNREQ', 'OWNERNOT'] loop
    if (select count(*) from doc_type_code_reference where doc_type = t) > 1 then
      select min(rec_id) into first_id from doc_type_code_reference where doc_type = t;
      delete from doc_category_doc_type_codes where doc_type_code_rec_id = first_id;
      delete from s_users_doc_rights where doc_type_code_rec_id = first_id;
      delete from doc_type_code_reference where rec_id = first_id;
    end if;
  end loop;
end $$
go

-- Report codes that are no reports of their own.
delete from doc_category_doc_type_codes
where doc_type_code_rec_id in (select rec_id from doc_type_code_reference
                               where doc_type = 'REPORT'
                                 and order_type_id in ('Ф3Куп', 'Файл3', 'Файл2', 'Файл1', 'ФайлK', 'ФайлA', 'NO',
                                                       'N/A', 'IS62*'))
go
delete from s_users_doc_rights
where doc_type_code_rec_id in (select rec_id from doc_type_code_reference
                               where doc_type = 'REPORT'
                                 and order_type_id in ('Ф3Куп', 'Файл3', 'Файл2', 'Файл1', 'ФайлK', 'ФайлA', 'NO',
                                                       'N/A', 'IS62*'))
go
delete from doc_type_code_reference
where doc_type = 'REPORT'
  and order_type_id in ('Ф3Куп', 'Файл3', 'Файл2', 'Файл1', 'ФайлK', 'ФайлA', 'NO', 'N/A', 'IS62*')
go

-- A root of the action tree is no action to grant.
delete from s_perm_items
where permission_id in (select rec_id from s_permissions where parent_id is null)
go

update s_permissions set code = 'rootDocOperations' where code = 'rootDocOpeartions'
go

-- Three reports that came later.
do $$
begin
  if exists (select 1 from doc_type_code_reference
             where doc_type = 'REPORT' and order_type_id in ('GS101', 'MA101', 'IS40A')) then
    return;
  end if;
  insert into doc_type_code_reference (doc_type, order_type_id)
  values ('REPORT', 'GS101'), ('REPORT', 'MA101'), ('REPORT', 'IS40A');
  insert into doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id)
  select c.doc_category_id, r.rec_id
  from doc_categories c
  join doc_type_code_reference r on r.doc_type = 'REPORT' and r.order_type_id in ('GS101', 'MA101', 'IS40A')
  where c.code = 'kvbReports'
    and not exists (select 1 from doc_category_doc_type_codes l
                    where l.doc_category_id = c.doc_category_id and l.doc_type_code_rec_id = r.rec_id)
  order by r.rec_id;
  insert into s_users_doc_rights (group_id, doc_type_code_rec_id)
  select g.group_id, r.rec_id
  from s_groups g
  join doc_type_code_reference r on r.doc_type = 'REPORT' and r.order_type_id in ('GS101', 'MA101', 'IS40A')
  where g.group_name in ('Администраторы', 'Контролеры', 'Все категории документов', 'Все разрешения',
                         'Участники ЭДО с КВБ')
    and not exists (select 1 from s_users_doc_rights ur
                    where ur.group_id = g.group_id and ur.doc_type_code_rec_id = r.rec_id)
  order by g.group_id, r.rec_id;
end $$
go
