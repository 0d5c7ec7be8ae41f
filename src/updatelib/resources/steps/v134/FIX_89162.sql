-- The issuers of the securities directory and those of the transfer agent's
-- contracts, numbered in one list.
drop view if exists v_issuer_union
go
create view v_issuer_union as
select t.*, row_number() over (order by t.fcsm_code) as "row"
from (
  select distinct i.fcsm_code, i.short_name, 'Нет'::varchar(3) as ta_doc, i.name, i.ogrn, s.registrator_code as person_code
  from Issuers i
    inner join securities s on i.person_code = s.issuer_code
  where i.fcsm_code <> ''
  union
  select fcsm_code, issuer_full_name as short_name, 'Да'::varchar(3), issuer_full_name as name, ''::varchar as ogrn,
         person_code
  from ta_Issuers
  where in_use = 'Y' and fcsm_code <> ''
) t
go
