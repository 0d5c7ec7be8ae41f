-- The registration tables of the document formats, as the first version of the
-- database has them: operation codes, their descriptors (one per format
-- version), the pages of a descriptor's edit window, its stored statements,
-- the field checks of its body and securities rows, and the print forms.
-- Version steps add the later columns (order_codes.doc_type, in_use, the
-- hde_ periods, alt_order_name, f_calc_exec_period; order_descriptors.
-- xml_template_id, xml_schema_id, xml_print_template_id; order_views.
-- doc_version_id with ux_order_views; check_type of both check tables;
-- rpt_templates.css_template, archived, rpt_filename, css_filename,
-- version_cr) and drop order_codes.table_name.
--
-- Codes, editor identifiers, check variants, field names and statement keys are
-- compared by the program and the steps without regard to case: they are
-- citext. The primary keys carry the names the migrated databases have, since
-- later steps drop some of them by name. The keys are what makes a page, a
-- check or a statement link registered twice stay once.

-- One row per operation code.
create table order_codes (
  order_type_id citext not null,
  order_name    varchar(254),
  period        integer default 0,
  table_name    varchar(50),
  out_form      varchar(50),
  constraint order_codes$PrimaryKey primary key (order_type_id)
)
go

-- One row per format version of an operation; isactive "Y" marks the format
-- that new documents of the code use.
create table order_descriptors (
  order_desc_id  integer not null default 0,
  order_type_id  citext,
  body_table     varchar(50),
  template_id    integer default 0,
  print_form_id  integer default 0,
  editor_version integer default 0,
  isactive       varchar(1),
  constraint order_descriptors$PrimaryKey primary key (order_desc_id)
)
go

-- The pages of a descriptor's edit window, page_number 0 first.
create table order_views (
  order_desc_id integer not null default 0,
  editor_uid    citext not null,
  page_number   integer default 0,
  constraint order_views$PrimaryKey primary key (order_desc_id, editor_uid)
)
go

-- The stored statements (table SQLs) a descriptor uses, by purpose (SQL_TYPE:
-- DBF, XML, CHK, CPY, RPT, SGN ...) and order among those of one purpose: one
-- statement per purpose and number, so that a copied or re-registered link
-- stays once. Cross-field checks (CH2) are the exception: a descriptor has
-- several, all with NUM 0, so for them the statement is part of the key.
create table SQL_descriptors (
  order_desc_id integer not null default 0,
  SQL_ID        citext not null,
  SQL_TYPE      citext not null,
  NUM           integer not null default 0,
  constraint SQL_descriptors$PrimaryKey primary key (order_desc_id, SQL_TYPE, NUM, SQL_ID)
)
go

create unique index ux_SQL_descriptors_purpose on SQL_descriptors (order_desc_id, SQL_TYPE, NUM)
  where SQL_TYPE <> 'CH2'
go

-- Field checks of a descriptor's body row, per check variant; required is "Y"
-- for a field that must be filled, length 0 means no length limit.
create table order_checks (
  order_desc_id integer not null default 0,
  variant       citext not null,
  field_name    citext not null,
  required      varchar(1),
  length        integer default 0,
  caption       varchar(254),
  constraint order_checks$PrimaryKey primary key (order_desc_id, variant, field_name)
)
go

-- Field checks of a descriptor's securities rows; the same columns, the flag
-- kept as the Boolean the securities-list check reads.
create table sec_checks (
  order_desc_id integer not null default 0,
  variant       citext not null,
  field_name    citext not null,
  required      boolean default false,
  length        integer default 0,
  caption       varchar(254),
  constraint sec_checks$PrimaryKey primary key (order_desc_id, variant, field_name)
)
go

-- Print forms. A step announces a form as an empty row; the closing step loads
-- the form itself from the library's resources into rpt_template.
create table rpt_templates (
  print_form_id integer not null default 0,
  print_form    varchar(254),
  rpt_template  bytea,
  description   varchar(254),
  constraint rpt_templates$PrimaryKey primary key (print_form_id)
)
go
