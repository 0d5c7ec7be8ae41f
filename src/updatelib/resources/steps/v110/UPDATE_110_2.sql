-- Whether a user made the document.
alter table documents add column if not exists user_created varchar(1) null default 'N'
go

-- One row per right: of equal rights the first stays, and the key comes back.
delete from s_perm_items
where exists (select 1 from s_perm_items first_item
              where first_item.user_id is not distinct from s_perm_items.user_id
                and first_item.group_id is not distinct from s_perm_items.group_id
                and first_item.permission_id is not distinct from s_perm_items.permission_id
                and first_item.rec_id < s_perm_items.rec_id)
go
do $$
begin
  if not exists (select 1 from pg_constraint con join pg_class rel on rel.oid = con.conrelid
                   join pg_namespace ns on ns.oid = rel.relnamespace
                   where ns.nspname = current_schema() and rel.relname = 's_perm_items'
                     and con.conname = 'uq_s_perm_items' and rel.relkind in ('r', 'p')
                     and con.contype not in ('t', 'x')) then
    alter table s_perm_items add constraint uq_s_perm_items unique nulls not distinct (user_id, group_id, permission_id);
  end if;
end $$
go

-- One reference row per type and code. The links and rights of a duplicate
-- move to the row that stays first, so that none is lost and the duplicate
-- can be deleted.
do $$
begin
  -- Without a duplicate there is nothing to move (the usual case). Grouping
  -- finds one at the cost of a pass over the rows (empty codes fall into one
  -- group, as "not distinct" pairs them); the pairs of rows of one type would
  -- compare every code with every other.
  if exists (select 1 from doc_type_code_reference
             group by doc_type, order_type_id having count(*) > 1) then
    create temporary table tmp_dtcr_duplicates on commit drop as
    select dup.rec_id as dup_id, min(keep.rec_id) as keep_id
    from doc_type_code_reference dup
    join doc_type_code_reference keep on keep.doc_type = dup.doc_type
                                      and keep.order_type_id is not distinct from dup.order_type_id
                                      and keep.rec_id < dup.rec_id
    group by dup.rec_id;

    delete from doc_category_doc_type_codes l
    using tmp_dtcr_duplicates d
    where l.doc_type_code_rec_id = d.dup_id
      and exists (select 1 from doc_category_doc_type_codes k
                  where k.doc_category_id = l.doc_category_id and k.doc_type_code_rec_id = d.keep_id);
    -- Of the links of one category to duplicates of the same row, the first stays.
    delete from doc_category_doc_type_codes l
    using (select x.rec_id,
                  row_number() over (partition by x.doc_category_id, d.keep_id order by x.rec_id) as n
           from doc_category_doc_type_codes x
           join tmp_dtcr_duplicates d on d.dup_id = x.doc_type_code_rec_id) ranked
    where l.rec_id = ranked.rec_id and ranked.n > 1;
    update doc_category_doc_type_codes l set doc_type_code_rec_id = d.keep_id
    from tmp_dtcr_duplicates d where l.doc_type_code_rec_id = d.dup_id;

    delete from s_users_doc_rights r
    using tmp_dtcr_duplicates d
    where r.doc_type_code_rec_id = d.dup_id
      and exists (select 1 from s_users_doc_rights k
                  where k.user_id is not distinct from r.user_id and k.group_id is not distinct from r.group_id
                    and k.doc_type_code_rec_id = d.keep_id);
    -- Of the rights of one user or group on duplicates of the same row, the first stays.
    delete from s_users_doc_rights r
    using (select x.rec_id,
                  row_number() over (partition by x.user_id, x.group_id, d.keep_id order by x.rec_id) as n
           from s_users_doc_rights x
           join tmp_dtcr_duplicates d on d.dup_id = x.doc_type_code_rec_id) ranked
    where r.rec_id = ranked.rec_id and ranked.n > 1;
    update s_users_doc_rights r set doc_type_code_rec_id = d.keep_id
    from tmp_dtcr_duplicates d where r.doc_type_code_rec_id = d.dup_id;

    delete from doc_type_code_reference where rec_id in (select dup_id from tmp_dtcr_duplicates);
    drop table tmp_dtcr_duplicates;
  end if;

  if not exists (select 1 from pg_constraint con join pg_class rel on rel.oid = con.conrelid
                   join pg_namespace ns on ns.oid = rel.relnamespace
                   where ns.nspname = current_schema() and rel.relname = 'doc_type_code_reference'
                     and con.conname = 'uq_doc_type_code_reference' and rel.relkind in ('r', 'p')
                     and con.contype not in ('t', 'x')) then
    alter table doc_type_code_reference
      add constraint uq_doc_type_code_reference unique nulls not distinct (doc_type, order_type_id);
  end if;
end $$
go

-- Links only between rows that exist.
delete from doc_category_doc_type_codes
where not exists (select 1 from doc_type_code_reference r where r.rec_id = doc_type_code_rec_id)
go
do $$
begin
  if not exists (select 1 from pg_constraint con join pg_class rel on rel.oid = con.conrelid
                   join pg_namespace ns on ns.oid = rel.relnamespace
                   where ns.nspname = current_schema() and rel.relname = 'doc_category_doc_type_codes'
                     and con.conname = 'fk_doc_category_doc_type_codes_doc_categories' and rel.relkind in ('r', 'p')
                     and con.contype not in ('t', 'x')) then
    delete from doc_category_doc_type_codes
    where not exists (select 1 from doc_categories c where c.doc_category_id = doc_category_doc_type_codes.doc_category_id);
    alter table doc_category_doc_type_codes add constraint fk_doc_category_doc_type_codes_doc_categories
      foreign key (doc_category_id) references doc_categories (doc_category_id);
  end if;
end $$
go
delete from doc_category_doc_type_codes
where not exists (select 1 from doc_categories c where c.doc_category_id = doc_category_doc_type_codes.doc_category_id)
go
do $$
begin
  if not exists (select 1 from pg_constraint con join pg_class rel on rel.oid = con.conrelid
                   join pg_namespace ns on ns.oid = rel.relnamespace
                   where ns.nspname = current_schema() and rel.relname = 'doc_category_doc_type_codes'
                     and con.conname = 'fk_doc_category_doc_type_codes_doc_type_code_reference'
                     and rel.relkind in ('r', 'p') and con.contype not in ('t', 'x')) then
    alter table doc_category_doc_type_codes add constraint fk_doc_category_doc_type_codes_doc_type_code_reference
      foreign key (doc_type_code_rec_id) references doc_type_code_reference (rec_id);
  end if;
end $$
go

delete from s_users_doc_rights
where not exists (select 1 from doc_type_code_reference r where r.rec_id = doc_type_code_rec_id)
go
do $$
begin
  if not exists (select 1 from pg_constraint con join pg_class rel on rel.oid = con.conrelid
                   join pg_namespace ns on ns.oid = rel.relnamespace
                   where ns.nspname = current_schema() and rel.relname = 's_users_doc_rights'
                     and con.conname = 'fk_s_users_doc_rights_doc_type_code_reference' and rel.relkind in ('r', 'p')
                     and con.contype not in ('t', 'x')) then
    alter table s_users_doc_rights add constraint fk_s_users_doc_rights_doc_type_code_reference
      foreign key (doc_type_code_rec_id) references doc_type_code_reference (rec_id);
  end if;
end $$
go

delete from s_users_doc_categories_rights
where not exists (select 1 from doc_categories c where c.doc_category_id = s_users_doc_categories_rights.doc_category_id)
go
do $$
begin
  if not exists (select 1 from pg_constraint con join pg_class rel on rel.oid = con.conrelid
                   join pg_namespace ns on ns.oid = rel.relnamespace
                   where ns.nspname = current_schema() and rel.relname = 's_users_doc_categories_rights'
                     and con.conname = 'fk_s_users_doc_categories_rights_doc_categories'
                     and rel.relkind in ('r', 'p') and con.contype not in ('t', 'x')) then
    alter table s_users_doc_categories_rights add constraint fk_s_users_doc_categories_rights_doc_categories
      foreign key (doc_category_id) references doc_categories (doc_category_id);
  end if;
end $$
go

-- The owner-list orders are shown under the corporate actions, not the orders.
delete from doc_category_doc_type_codes
where doc_category_id in (select doc_category_id from doc_categories where code = 'kvbOrders')
  and doc_type_code_rec_id in (select rec_id from doc_type_code_reference
                               where doc_type = 'ORDER' and order_type_id in ('62', '63'))
go

-- Imported documents.
insert into doc_type_code_reference (doc_type, order_type_id)
select 'FILES', 'IMP_DOC'
where not exists (select 1 from doc_type_code_reference where doc_type = 'FILES' and order_type_id = 'IMP_DOC')
go
insert into doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id)
select c.doc_category_id, r.rec_id
from doc_categories c
join doc_type_code_reference r on r.doc_type = 'FILES' and r.order_type_id = 'IMP_DOC'
where c.code in ('kvbOtherDocs', 'kvbOtherInbox', 'kvbOtherOutbox')
  and not exists (select 1 from doc_category_doc_type_codes l
                  where l.doc_category_id = c.doc_category_id and l.doc_type_code_rec_id = r.rec_id)
order by c.doc_category_id
go
insert into s_users_doc_rights (group_id, doc_type_code_rec_id)
select g.group_id, r.rec_id
from s_groups g
join doc_type_code_reference r on r.doc_type = 'FILES' and r.order_type_id = 'IMP_DOC'
where g.group_name in ('Дилеры', 'Участники ЭДО с регистраторами', 'Участники ЭДО с депозитариями',
                       'Участники репозитарной деятельности', 'Участники клиринга', 'Участники ЭДО с КВБ',
                       'Администраторы', 'Контролеры', 'Все категории документов', 'Все разрешения')
  and not exists (select 1 from s_users_doc_rights ur
                  join doc_type_code_reference held on held.rec_id = ur.doc_type_code_rec_id
                  where ur.group_id = g.group_id and held.doc_type = r.doc_type
                    and held.order_type_id is not distinct from r.order_type_id)
order by g.group_id
go

-- The owner-list reports of the depository.
insert into doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id)
select c.doc_category_id, r.rec_id
from doc_categories c
join doc_type_code_reference r on r.doc_type = 'REPORT' and r.order_type_id in ('GS610', 'IS062', 'GS070', 'MA101')
where c.code = 'kvbCorpListReports'
  and not exists (select 1 from doc_category_doc_type_codes l
                  where l.doc_category_id = c.doc_category_id and l.doc_type_code_rec_id = r.rec_id)
order by r.rec_id
go
insert into s_users_doc_rights (user_id, group_id, doc_type_code_rec_id)
select distinct cr.user_id, cr.group_id, r.rec_id
from s_users_doc_categories_rights cr
join doc_categories c on c.doc_category_id = cr.doc_category_id and c.code = 'kvbCorpActions'
join doc_type_code_reference r on r.doc_type = 'REPORT' and r.order_type_id in ('GS610', 'IS062', 'GS070', 'MA101')
where not exists (select 1 from s_users_doc_rights ur
                  join doc_type_code_reference held on held.rec_id = ur.doc_type_code_rec_id
                  where ur.user_id is not distinct from cr.user_id and ur.group_id is not distinct from cr.group_id
                    and held.doc_type = r.doc_type and held.order_type_id is not distinct from r.order_type_id)
order by 1, 2, 3
go

-- Orders 42 and 61 belong to the corporate actions only.
insert into doc_type_code_reference (doc_type, order_type_id)
select 'ORDER', '61'
where not exists (select 1 from doc_type_code_reference where doc_type = 'ORDER' and order_type_id = '61')
go
insert into doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id)
select c.doc_category_id, r.rec_id
from doc_categories c
join doc_type_code_reference r on r.doc_type = 'ORDER' and r.order_type_id in ('42', '61')
where c.code = 'kvbCorpActions'
  and not exists (select 1 from doc_category_doc_type_codes l
                  where l.doc_category_id = c.doc_category_id and l.doc_type_code_rec_id = r.rec_id)
order by r.rec_id
go
insert into s_users_doc_rights (user_id, group_id, doc_type_code_rec_id)
select distinct cr.user_id, cr.group_id, r.rec_id
from s_users_doc_categories_rights cr
join doc_categories c on c.doc_category_id = cr.doc_category_id and c.code = 'kvbCorpActions'
join doc_type_code_reference r on r.doc_type = 'ORDER' and r.order_type_id in ('42', '61')
where not exists (select 1 from s_users_doc_rights ur
                  join doc_type_code_reference held on held.rec_id = ur.doc_type_code_rec_id
                  where ur.user_id is not distinct from cr.user_id and ur.group_id is not distinct from cr.group_id
                    and held.doc_type = r.doc_type and held.order_type_id is not distinct from r.order_type_id)
order by 1, 2, 3
go
delete from doc_category_doc_type_codes
where doc_type_code_rec_id in (select rec_id from doc_type_code_reference
                               where doc_type = 'ORDER' and order_type_id in ('42', '61'))
  and doc_category_id not in (select doc_category_id from doc_categories where code = 'kvbCorpActions')
go

-- The registrar's documents of the reports' transit codes; the child
-- categories take their rights through the parent.
insert into doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id)
select c.doc_category_id, r.rec_id
from doc_categories c
join doc_type_code_reference r on r.doc_type = 'TRANZIT' and r.order_type_id in ('5RESTR10', '5RESTR34')
where c.code = 'edoMarvetRegDocFlow'
  and not exists (select 1 from doc_category_doc_type_codes l
                  where l.doc_category_id = c.doc_category_id and l.doc_type_code_rec_id = r.rec_id)
order by r.rec_id
go
delete from doc_category_doc_type_codes
where doc_category_id in (select doc_category_id from doc_categories
                          where code in ('edoMarvetRegInstructions', 'edoMarvetRegReports'))
go
insert into s_users_doc_rights (group_id, doc_type_code_rec_id)
select distinct cr.group_id, r.rec_id
from doc_type_code_reference r
join doc_category_doc_type_codes l on l.doc_type_code_rec_id = r.rec_id
join s_users_doc_categories_rights cr on cr.doc_category_id = l.doc_category_id and cr.group_id is not null
where r.doc_type = 'TRANZIT' and r.order_type_id in ('5RESTR10', '5RESTR34')
  and not exists (select 1 from s_users_doc_rights ur
                  join doc_type_code_reference held on held.rec_id = ur.doc_type_code_rec_id
                  where ur.group_id = cr.group_id
                    and held.doc_type = r.doc_type and held.order_type_id is not distinct from r.order_type_id)
order by 1, 2
go

-- The registrars' reports of accrued securities.
insert into doc_type_code_reference (doc_type, order_type_id)
select 'RESTREP', null
where not exists (select 1 from doc_type_code_reference where doc_type = 'RESTREP' and order_type_id is null)
go
insert into doc_category_doc_type_codes (doc_category_id, doc_type_code_rec_id)
select c.doc_category_id, r.rec_id
from doc_categories c
join doc_type_code_reference r on r.doc_type = 'RESTREP' and r.order_type_id is null
where c.code = 'kvbCorpActions'
  and not exists (select 1 from doc_category_doc_type_codes l
                  where l.doc_category_id = c.doc_category_id and l.doc_type_code_rec_id = r.rec_id)
go
insert into s_users_doc_rights (user_id, group_id, doc_type_code_rec_id)
select distinct cr.user_id, cr.group_id, r.rec_id
from s_users_doc_categories_rights cr
join doc_categories c on c.doc_category_id = cr.doc_category_id and c.code = 'kvbCorpActions'
join doc_type_code_reference r on r.doc_type = 'RESTREP' and r.order_type_id is null
where not exists (select 1 from s_users_doc_rights ur
                  join doc_type_code_reference held on held.rec_id = ur.doc_type_code_rec_id
                  where ur.user_id is not distinct from cr.user_id and ur.group_id is not distinct from cr.group_id
                    and held.doc_type = r.doc_type)
order by 1, 2, 3
go

-- The rights on repository questionnaires follow from those on the
-- repository documents.
delete from s_users_doc_rights
where doc_type_code_rec_id in (select rec_id from doc_type_code_reference where doc_type = 'RPZTANKT')
go
delete from doc_category_doc_type_codes
where doc_category_id in (select doc_category_id from doc_categories where parent_code = 'RPZDocFlow')
go
