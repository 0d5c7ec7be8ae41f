-- The directories of the exchange with the other depository and the
-- distribution centre of directory rows. Each statement ends with a semicolon.
alter table tranzit_docs add DEPOSITARY_CODE varchar(12);
create table depo_reregistration_dtls_code (code char(4) not null, description varchar(64),
  constraint depo_reregistration_dtls_code_pk primary key (code));
insert into depo_reregistration_dtls_code (code, description) values ('DCLC', 'ДКК'), ('OWNR', 'Сторона владельца'),
  ('SELL', 'Сторона продавца'), ('BUYR', 'Сторона покупателя');
create table depo_place_of_settlement_type (code char(4) not null, description varchar(64),
  constraint depo_place_of_settlement_type_pk primary key (code));
insert into depo_place_of_settlement_type (code, description) values ('DEPO', 'Депозитарий'), ('SAFE', 'Хранилище'),
  ('REGI', 'Реестродержатель');
create table depo_initiating_party_role (code char(4) not null, description varchar(64),
  constraint depo_initiating_party_role_pk primary key (code));
insert into depo_initiating_party_role (code, description) values ('ACCM', 'Распорядитель счета'),
  ('LEGA', 'Попечитель счета'), ('ACCO', 'Оператор счета'), ('SECO', 'Оператор раздела'), ('SECM', 'Распорядитель раздела'),
  ('DEPO', 'Депозитарий'), ('HTRD', 'Участник торгов');
create table depo_settlement_transaction_type (code char(4) not null, description varchar(64),
  constraint depo_settlement_transaction_type_pk primary key (code));
insert into depo_settlement_transaction_type (code, description) values ('DISA', 'Закрытие счета депо'),
  ('SECA', 'Открытие раздела назначения (счета депо)'), ('DISS', 'Закрытие раздела счета депо'), ('CANC', 'Отмена поручения'),
  ('OWNE', 'Перевод ЦБ по счетам'), ('OWNI', 'Перевод ЦБ по разделам'), ('DPTR', 'Междепозитарный перевод'),
  ('DPRC', 'Зачисление ЦБ по ускоренному междепозитарному переводу'), ('INIT', 'Регистрация залога'),
  ('TERM', 'Прекращение залога');
create table distribution_centers (distribution_center char(3) not null, person_code char(12), name char(64),
  constraint distribution_centers_pk primary key (distribution_center));
insert into distribution_centers (distribution_center, person_code, name) values ('FMQ', 'FMQ', 'Хавтен'), ('KVB', 'KVB', 'КВБ');
create table distr_center_tables (dc char(3), table_name varchar(128), self_record char(1),
  constraint distr_center_tables_u unique (dc, table_name),
  constraint distr_center_tables_fk_dc foreign key (dc) references distribution_centers (distribution_center));
insert into distr_center_tables (dc, table_name, self_record) values ('KVB', 'securities', 'Y'), ('KVB', 'contragents', 'Y'),
  ('FMQ', 'securities', 'Y'), ('FMQ', 'contragents', 'Y'), ('FMQ', 'dl_section_destinations', 'Y'), ('FMQ', 'dl_branches', 'Y'),
  ('FMQ', 'dl_settlement_places', 'Y'), ('FMQ', 'dl_form_code', 'Y'), ('FMQ', 'dl_form_code_order_code', 'Y'),
  ('FMQ', 'dl_settlement_transaction_type_form_code', 'Y');
create table dl_section_destinations (dc char(3) not null, section_destination char(5) not null, description char(64),
  constraint dl_section_destinations_pk primary key (dc, section_destination),
  constraint dl_local_section_destinations_fk_dc foreign key (dc) references distribution_centers (distribution_center));
create table dl_branches (dc char(3) not null, branch_code char(5) not null, name varchar(128), type varchar(64), town varchar(32),
  constraint dl_branches_pk primary key (dc, branch_code),
  constraint dl_branches_fk_dc foreign key (dc) references distribution_centers (distribution_center));
create table dl_settlement_places (dc char(3) not null, settlement_place_code char(5) not null, name varchar(128),
  settlement_place_type char(4), town varchar(32),
  constraint dl_settlement_places_pk primary key (dc, settlement_place_code),
  constraint dl_settlement_places_fk_dc foreign key (dc) references distribution_centers (distribution_center),
  constraint dl_settlement_places_fk_settlement_place_type foreign key (settlement_place_type)
    references depo_place_of_settlement_type (code));
create table dl_form_code (dc char(3) not null, code char(5) not null, description varchar(68),
  constraint dl_form_code_pk primary key (dc, code),
  constraint dl_form_code_fk_distribution_center foreign key (dc) references distribution_centers (distribution_center));
insert into dl_form_code (dc, code, description) values
  ('FMQ', 'ПР-01', 'Поручение на административную/ информационную операцию'),
  ('FMQ', 'ПР-02', 'Поручение на инвентарную операцию'),
  ('FMQ', 'ПР-04', 'Поручение на прием/снятие ценных бумаг с хранения/учета'),
  ('FMQ', 'ПР-06', 'Поручение на инвентарную операцию (КВБ)'),
  ('FMQ', 'ПР-07', 'Поручение на операции с ценными бумагами (ДКК)'),
  ('FMQ', 'УВ-01', 'Уведомление № о регистрации поручения'),
  ('FMQ', 'ОТ-01', 'Отчет об исполнении поручения'),
  ('FMQ', 'ОТ-02', 'Отказ в исполнении поручения'),
  ('FMQ', 'ВП-01', 'Выписка со счета депо в РД'),
  ('FMQ', 'ВП-02', 'Выписка по разделу счета депо'),
  ('FMQ', 'ВП-03', 'Выписка из журнала поручений со счета депо в РД'),
  ('FMQ', 'ВП-04', 'Выписка по группе счетов'),
  ('FMQ', 'СП-01', 'Справка об инвентарных операциях по счету депо в РД'),
  ('FMQ', 'СП-02', 'Справка о состоянии счета депо в РД'),
  ('FMQ', 'СП-03', 'Справка о наличии ценных бумаг на счете депо в РД'),
  ('FMQ', 'СП-04', 'Справка о наличии зарегистрированного залога ценных бумаг');
create table dl_form_code_order_code (dc char(3), form_code char(5), order_type_id char(6),
  constraint dl_form_code_order_type_u unique (dc, form_code, order_type_id));
insert into dl_form_code_order_code (dc, form_code, order_type_id) values ('FMQ', 'ПР-01', '3FMQ01'), ('FMQ', 'ПР-01', '3FMQ02'),
  ('FMQ', 'ПР-02', '3FMQ03'), ('FMQ', 'ПР-02', '3FMQ04'), ('FMQ', 'ПР-04', '3FMQ03'), ('FMQ', 'ПР-04', '3FMQ04'),
  ('FMQ', 'ПР-06', '3FMQ03'), ('FMQ', 'ПР-06', '3FMQ04'), ('FMQ', 'ПР-07', '3FMQ03'), ('FMQ', 'ПР-07', '3FMQ04');
create table dl_settlement_transaction_type_form_code (dc char(3) not null, form_code char(5) not null,
  settlement_transaction_type char(4) not null,
  constraint dl_settlement_transaction_type_form_code_pk primary key (dc, form_code, settlement_transaction_type),
  constraint depo_settlement_transaction_type_fk_settlement_transaction_type foreign key (settlement_transaction_type)
    references depo_settlement_transaction_type (code));
insert into dl_settlement_transaction_type_form_code (dc, form_code, settlement_transaction_type) values
  ('FMQ', 'ПР-01', 'DISA'), ('FMQ', 'ПР-01', 'SECA'), ('FMQ', 'ПР-01', 'DISS'), ('FMQ', 'ПР-01', 'CANC'),
  ('FMQ', 'ПР-02', 'OWNE'), ('FMQ', 'ПР-02', 'OWNI'), ('FMQ', 'ПР-02', 'DPTR'), ('FMQ', 'ПР-02', 'DPRC'),
  ('FMQ', 'ПР-02', 'INIT'), ('FMQ', 'ПР-02', 'TERM');
-- Securities of several centres: the code is unique within a centre and a
-- state registration ("-" where there is none).
alter table securities drop constraint if exists ux_securities_code;
alter table securities add dc char(3);
alter table securities add serial_number integer;
alter table securities add proprietary_security_code char(16);
alter table securities add security_classification_CFI char(6);
alter table securities add financial_instrument_type char(4);
alter table securities alter column security_type type char(64);
update securities set dc = 'KVB';
update securities set STATE_REGI = '-' where STATE_REGI is null;
alter table securities add constraint idx_securities unique (dc, SECURITY_C, STATE_REGI);
alter table contragents add dc char(3);
alter table contragents add rd_num char(5);
update contragents set dc = 'KVB';
