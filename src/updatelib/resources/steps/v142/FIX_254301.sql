-- An income refund's detail rows no longer need their refund row.
alter table if exists income_refund_details drop constraint if exists fk_income_refund_details_income_refunds
go
