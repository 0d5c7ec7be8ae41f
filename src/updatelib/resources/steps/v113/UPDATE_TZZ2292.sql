-- The settlement details of the seller, the depository of the seller, the
-- buyer and the depository of the buyer, and the additional information of
-- orders 10, 16 and 16/1.
alter table order10 add column if not exists sell_name varchar(140) null
go
alter table order10 add column if not exists sell_bic varchar(11) null
go
alter table order10 add column if not exists sell_acc varchar(35) null
go
alter table order10 add column if not exists decu_name varchar(140) null
go
alter table order10 add column if not exists decu_bic varchar(11) null
go
alter table order10 add column if not exists decu_acc varchar(35) null
go
alter table order10 add column if not exists buyr_name varchar(140) null
go
alter table order10 add column if not exists buyr_bic varchar(11) null
go
alter table order10 add column if not exists buyr_acc varchar(35) null
go
alter table order10 add column if not exists recu_name varchar(140) null
go
alter table order10 add column if not exists recu_bic varchar(11) null
go
alter table order10 add column if not exists recu_acc varchar(35) null
go
alter table order10 add column if not exists add_info varchar(254) null
go
