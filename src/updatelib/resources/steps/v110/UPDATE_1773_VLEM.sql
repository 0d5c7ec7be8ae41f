-- The report routes of the report-sending program are chosen by report form
-- as well as by order type.
alter table vl_cros_reports add column if not exists rep_form varchar(2)
go
update vl_cros_reports set rep_form = '1'
go
update vl_cros_reports set rep_form = 'b' where upper(trim(dcc_rep)) = 'E03'
go
drop view if exists v_VL_SendList
go
