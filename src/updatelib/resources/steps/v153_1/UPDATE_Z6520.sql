-- Tax disclosure: the account owner and the total balance of a report, the
-- number of the notification an order answers.
do $$
begin
  -- Only a name that starts with the table's first letter in either case, or
  -- beyond ASCII, can equal its name in upper case: the name index finds them.
  if not exists (select 1 from pg_attribute a
                 where a.attrelid = any (array(
                         select c.oid from pg_class c
                         where (c.relname >= 'T' and c.relname < 'U' or c.relname >= 't' and c.relname < 'u'
                                or c.relname >= E'\u0080')
                           and upper(c.relname) = upper('tax_disclosure_reports')
                           and c.relkind in ('r', 'v', 'f', 'p')
                           and not pg_is_other_temp_schema(c.relnamespace)))
                   and upper(a.attname) = upper('account_owner') and a.attnum > 0 and not a.attisdropped) then
    alter table tax_disclosure_reports add account_owner varchar(35) null;
  end if;
  if not exists (select 1 from pg_attribute a
                 where a.attrelid = any (array(
                         select c.oid from pg_class c
                         where (c.relname >= 'T' and c.relname < 'U' or c.relname >= 't' and c.relname < 'u'
                                or c.relname >= E'\u0080')
                           and upper(c.relname) = upper('tax_disclosure_reports')
                           and c.relkind in ('r', 'v', 'f', 'p')
                           and not pg_is_other_temp_schema(c.relnamespace)))
                   and upper(a.attname) = upper('total_balance') and a.attnum > 0 and not a.attisdropped) then
    alter table tax_disclosure_reports add total_balance varchar(35) null;
  end if;
  if not exists (select 1 from pg_attribute a
                 where a.attrelid = any (array(
                         select c.oid from pg_class c
                         where (c.relname >= 'T' and c.relname < 'U' or c.relname >= 't' and c.relname < 'u'
                                or c.relname >= E'\u0080')
                           and upper(c.relname) = upper('tax_orders')
                           and c.relkind in ('r', 'v', 'f', 'p')
                           and not pg_is_other_temp_schema(c.relnamespace)))
                   and upper(a.attname) = upper('notification_doc_num') and a.attnum > 0 and not a.attisdropped) then
    alter table tax_orders add notification_doc_num varchar(18) null;
  end if;
end $$
go
