-- DBF templates: the layout of the DBF file a document format is exported to.
-- A version step announces a template as an empty row; the closing step loads
-- the template itself from the library's resources into dbf_template and names
-- the resource in description. Template id -1 in order_descriptors means none.
create table dbf_templates (
  template_id  integer not null default 0,
  dbf_template bytea,
  description  varchar(254),
  constraint dbf_templates$PrimaryKey primary key (template_id)
)
go
