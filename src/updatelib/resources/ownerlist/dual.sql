create table dual (
  dual_id integer not null,
  constraint dual$PrimaryKey primary key (dual_id)
)
