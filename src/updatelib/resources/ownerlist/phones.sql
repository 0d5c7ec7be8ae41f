create table phones (
  phone_id    integer not null,
  person_id   integer,
  person_type varchar(4),
  phone_type  varchar(4),
  phone_num   varchar(32),
  constraint phones$PrimaryKey primary key (phone_id)
)
