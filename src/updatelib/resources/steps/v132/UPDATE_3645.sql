-- Section identifiers of the sections and of the securities orders. A column
-- that is there already, in whatever letter case, is skipped; a table of the
-- list that is missing fails the script.
do $$
declare
  item record;
begin
  for item in
    select t.tbl, t.col
    from (values
      (1, 'sections', 'section_id'),
      (2, 'order10', 'section_id'), (3, 'order10', 'corr_sec_id'),
      (4, 'order170', 'section_id'), (5, 'order170', 'corr_sec_id'),
      (6, 'order18', 'section_id'), (7, 'order18', 'corr_sec_id'),
      (8, 'order_sec', 'sec_section_id'),
      (9, 'order18m_markup', 'mark_section_id'), (10, 'order18m_markup', 'mark_corr_sec_id'),
      (11, 'order19', 'section_id'), (12, 'order19', 'corr_sec_id'),
      (13, 'order35', 'section_id'),
      (14, 'order36', 'section_id'),
      (15, 'order40', 'section_id')) as t(n, tbl, col)
    order by t.n
  loop
    if not exists (select 1 from pg_attribute att
                   where att.attrelid = any (array(
                           select rel.oid from pg_class rel
                           where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                             and upper(rel.relname) = upper(item.tbl) and rel.relkind in ('r', 'v', 'f', 'p')))
                     and upper(att.attname) = upper(item.col) and att.attnum > 0 and not att.attisdropped) then
      execute 'alter table ' || item.tbl || ' add ' || item.col || ' varchar(8)';
    end if;
  end loop;
  if not exists (select 1 from pg_attribute att
                 where att.attrelid = any (array(
                         select rel.oid from pg_class rel
                         where rel.relnamespace = (select ns.oid from pg_namespace ns where ns.nspname = current_schema())
                           and rel.relname = 'o93_change_params' and rel.relkind in ('r', 'v', 'f', 'p')))
                   and lower(att.attname) = 'change_object_type' and att.attnum > 0 and not att.attisdropped) then
    alter table o93_change_params add change_object_type numeric(1);
  end if;
end $$
go
