-- General agreements under which sale agreements are concluded; file_text
-- holds the packed text of the agreement.
create table tranzit_agrement_text (
  agrement_code citext not null,
  name varchar(120) not null,
  file_text bytea,
  constraint tranzit_agrement_text$PrimaryKey primary key (agrement_code)
)
