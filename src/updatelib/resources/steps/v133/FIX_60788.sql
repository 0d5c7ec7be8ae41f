-- The tax status of an owner in a request of orders 35 and 36: resident,
-- non-resident or not given.
alter table order3536_request_owner drop constraint if exists chk_order3536_request_owner_tax_status
go
alter table order3536_request_owner add constraint chk_order3536_request_owner_tax_status
  check (tax_status = '2' or tax_status = '1' or tax_status = '')
go
