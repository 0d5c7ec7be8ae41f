-- The section of the account in the owner-list rests, order 62 and order 63.
do $$
begin
  if f_column_exists('ol_advice_rests', 'section_code') = 0 then
    alter table ol_advice_rests add column section_code varchar(17) null;
  end if;
  if f_column_exists('ol_corp_action_rests', 'section_code') = 0 then
    alter table ol_corp_action_rests add column section_code varchar(17) null;
  end if;
  if f_column_exists('ol_order62', 'section_code') = 0 then
    alter table ol_order62 add column section_code varchar(17) null;
  end if;
  if f_column_exists('order63', 'section_code') = 0 then
    alter table order63 add column section_code varchar(17) null;
  end if;
end $$
go
