-- The signatures found on an imported file.
create table imp_files_signs (
  file_id integer not null,
  sign_no integer not null,
  key_id varchar(12),
  sign_result integer,
  person_code varchar(12),
  constraint imp_files_signs$PrimaryKey primary key (file_id, sign_no)
)
