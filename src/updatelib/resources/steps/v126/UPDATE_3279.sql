-- The linked corporate action of an owner-list advice moves from the advice
-- into its detail rows; corporate actions and advices name the types and
-- names of their linked actions.
do $$
begin
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'ol_advice_detl' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'ca_ref_ln' and att.attnum > 0 and not att.attisdropped) then
    alter table ol_advice_detl add column ca_ref_ln varchar(16);
    alter table ol_advice_detl add column if not exists ca_typ_ln varchar(12);
    alter table ol_advice_detl add column if not exists ca_nam_ln varchar(255);
    alter table ol_advice_detl add column if not exists a_c_t_comm varchar(254);
  end if;
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'ol_corp_actions' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'linkedcorpactiontypes' and att.attnum > 0 and not att.attisdropped) then
    alter table ol_corp_actions add column LinkedCorpActionTypes varchar(50);
    alter table ol_corp_actions add column if not exists LinkedCorpActionNames varchar(512);
  end if;
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'ol_advice' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and att.attname = 'linkedcorpactiontypes' and att.attnum > 0 and not att.attisdropped) then
    alter table ol_advice add column LinkedCorpActionTypes varchar(50);
    alter table ol_advice add column if not exists LinkedCorpActionNames varchar(512);
  end if;
end $$
go
-- While the advice still holds the linked action, every advice that names one
-- and has no detail row gets one (numbered by the counter OL_DETL_ID), the
-- values are copied into all detail rows of the advice, and the advice's
-- columns are dropped. The counter never numbers a detail row with an id that is taken.
do $$
declare
  counter integer;
  highest integer;
  advice record;
begin
  if exists (select 1 from pg_attribute att
             where att.attrelid = any (array(
                     select rel.oid from pg_class rel
                     where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                       and rel.relname = 'ol_advice' and rel.relkind in ('r', 'v', 'f', 'p')))
               and att.attname = 'ca_ref_ln' and att.attnum > 0 and not att.attisdropped) then
    select max(counter_value) into counter from s_counters where counter_id = 'OL_DETL_ID';
    if not found or counter is null then
      if not exists (select 1 from s_counters where counter_id = 'OL_DETL_ID') then
        insert into s_counters (counter_id, counter_date, counter_value, system, period)
        values ('OL_DETL_ID', current_date, 0, 'Y', '0');
      end if;
      counter := 0;
    end if;
    select max(ol_detl_id) into highest from ol_advice_detl;
    counter := greatest(counter, coalesce(highest, 0));
    for advice in
      select a.doc_id from ol_advice a
       where (coalesce(a.ca_ref_ln, '') <> '' or coalesce(a.ca_nam_ln, '') <> '' or coalesce(a.ca_typ_ln, '') <> '')
         and not exists (select 1 from ol_advice_detl d where d.doc_id = a.doc_id)
       order by a.doc_id
    loop
      counter := counter + 1;
      insert into ol_advice_detl (doc_id, ol_detl_id) values (advice.doc_id, counter);
    end loop;
    update s_counters set counter_value = counter where counter_id = 'OL_DETL_ID';
    update ol_advice_detl d set ca_ref_ln = a.ca_ref_ln, ca_typ_ln = a.ca_typ_ln, ca_nam_ln = a.ca_nam_ln
      from ol_advice a where a.doc_id = d.doc_id;
    alter table ol_advice drop column ca_ref_ln;
    alter table ol_advice drop column ca_typ_ln;
    alter table ol_advice drop column ca_nam_ln;
  end if;
end $$
go
