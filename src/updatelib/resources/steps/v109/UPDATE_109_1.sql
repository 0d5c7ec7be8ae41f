-- The repository questionnaires of the contract kinds get document codes of
-- their own, shown under the registry contracts.
insert into doc_type_code_reference (doc_type, order_type_id)
select 'RPZTANKT', oc.order_type_id
from order_codes oc
where oc.doc_type = 'REPOZIT'
  and oc.order_type_id in ('RF002', 'RF003', 'RF004', 'RF006', 'RF007', 'RF010', 'RF014')
  and not exists (select 1 from doc_type_code_reference r
                  where r.doc_type = 'RPZTANKT' and r.order_type_id = oc.order_type_id)
order by oc.order_type_id
go
insert into doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id)
select c.doc_category_id, r.rec_id
from doc_categories c
join doc_type_code_reference r on r.doc_type = 'RPZTANKT'
where c.code = 'rpzRegistryContracts'
  and not exists (select 1 from doc_category_doc_type_codes l
                  where l.doc_category_id = c.doc_category_id and l.doc_type_code_rec_id = r.rec_id)
order by r.rec_id
go
insert into s_users_doc_rights (group_id, doc_type_code_rec_id)
select g.group_id, r.rec_id
from s_groups g
join doc_type_code_reference r on r.doc_type = 'RPZTANKT'
where ((g.group_name = 'Участники репозитарной деятельности'
        and r.order_type_id in ('RF002', 'RF003', 'RF004', 'RF008', 'RF009', 'RF006', 'RF007', 'RF010', 'RF014'))
       or g.group_name in ('Администраторы', 'Контролеры', 'Все категории документов', 'Все разрешения'))
  and not exists (select 1 from s_users_doc_rights ur
                  where ur.group_id = g.group_id and ur.doc_type_code_rec_id = r.rec_id)
order by g.group_id, r.rec_id
go
