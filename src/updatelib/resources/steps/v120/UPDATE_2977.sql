-- The deal groups of the collateral-management service, and the group of a
-- general agreement.

create table if not exists suo_agreem_rule (
  agreem_rule_code varchar(4) not null,
  agreem_rule_name varchar(120) null,
  in_use           varchar(1) not null default 'Y'
                   constraint chk_suo_agreem_rule_in_use check (in_use in ('Y', 'N')),
  constraint pk_suo_agreem_rule primary key (agreem_rule_code)
)
go
alter table suo_agreem add column if not exists agreem_rule_code varchar(4)
go
