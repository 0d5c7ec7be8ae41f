-- The information types are keyed by their code, and every information row
-- names a known type.
alter table di_info_types drop constraint if exists uk_di_info_types
go
do $$
begin
  if not exists (select 1 from pg_constraint where conrelid = 'di_info_types'::regclass
                 and conname = 'pk_di_info_types') then
    alter table di_info_types add constraint pk_di_info_types primary key (info_type);
  end if;
  if not exists (select 1 from pg_constraint where conrelid = 'docs_info'::regclass and conname = 'fk_di_info_type') then
    alter table docs_info add constraint fk_di_info_type foreign key (info_type) references di_info_types (info_type);
  end if;
end $$
go
