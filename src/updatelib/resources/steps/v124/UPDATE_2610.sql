-- The kind of an individual in the owner lists (individual, notary, individual
-- entrepreneur, other) and the additional information of the registrar's list.
-- The widened names and texts are changed by the step itself (views kept).
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'rd_owner_list' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'individual_type' and att.attnum > 0 and not att.attisdropped) then
    alter table rd_owner_list add column individual_type varchar(4) null
      constraint individual_type_check check (individual_type in ('INDV', 'NTRY', 'INBM', 'OTHR'));
    update rd_owner_list set individual_type = 'INDV' where person_type = 'INDV';
  end if;
end $$
go
alter table ol_shareholders add column if not exists individual_type varchar(4) null
go
update ol_shareholders set individual_type = 'INDV'
 where individual_or_entity = 'INDV' and coalesce(individual_type, '') = ''
go
alter table pg_register_of_shareholders add column if not exists add_info varchar(4000) null
go
