create table ol_blocked (
  ol_sec_balance_id    integer,
  ol_blocked_id        integer not null,
  order_num            varchar(16),
  order_date           timestamp(3),
  order_reg_num        varchar(18),
  blocked_category     varchar(3),
  blocked_quantity     double precision,
  fraction_numerator   integer,
  fraction_denominator integer,
  block_type_code      varchar(4),
  block_type_narrative varchar(120),
  constraint ol_blocked$PrimaryKey primary key (ol_blocked_id),
  constraint fk_ol_blocked_sec_bal foreign key (ol_sec_balance_id) references ol_sec_balances (ol_sec_balance_id)
)
