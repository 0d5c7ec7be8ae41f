-- The output form of an order code takes up to 50 characters.
call p_drop_column_stat('order_codes', 'out_form')
go
do $$
begin
  if exists (select 1 from information_schema.columns
              where table_schema = current_schema() and table_name = 'order_codes' and column_name = 'out_form'
                and character_maximum_length < 50) then
    alter table order_codes alter column out_form type varchar(50);
  end if;
end $$
go
-- The correlation of the message a repository message continues.
alter table rpz2_docs add column if not exists parent_correlation_id varchar(100)
go
-- Product types no longer offered stay for the documents that name them.
do $$
begin
  if f_column_exists('rpz2_product_type', 'in_use') = 0 then
    alter table rpz2_product_type add column in_use varchar(1) not null constraint df_rpz2pt_in_use default 'Y';
  end if;
end $$
go
