-- The execution priorities of settlement places (a sub-directory of the
-- settlement places), whether a settlement place allows additional fields, and
-- the ICSD pool and execution priority of orders 35 and 36.
do $$
begin
  if to_regclass('settl_places_priorities') is null then
    create table settl_places_priorities (
      exec_priority varchar(4) not null,
      name          varchar(50) null,
      constraint pk_s_p_p primary key (exec_priority)
    );
  end if;
  if not exists (select 1 from information_schema.columns where table_schema = current_schema()
                 and table_name = 'settl_places' and column_name = 'allow_additional_fields') then
    alter table settl_places add column allow_additional_fields varchar(1) null;
  end if;
  if not exists (select 1 from information_schema.columns where table_schema = current_schema()
                 and table_name = 'order35' and column_name = 'pack_reference') then
    alter table order35 add column pack_reference varchar(16) null;
  end if;
  if not exists (select 1 from information_schema.columns where table_schema = current_schema()
                 and table_name = 'order35' and column_name = 'prior_ind') then
    alter table order35 add column prior_ind varchar(4) null;
  end if;
  if not exists (select 1 from information_schema.columns where table_schema = current_schema()
                 and table_name = 'order36' and column_name = 'pack_reference') then
    alter table order36 add column pack_reference varchar(16) null;
  end if;
  if not exists (select 1 from information_schema.columns where table_schema = current_schema()
                 and table_name = 'order36' and column_name = 'prior_ind') then
    alter table order36 add column prior_ind varchar(4) null;
  end if;
end $$
go
