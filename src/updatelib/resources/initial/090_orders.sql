-- Depository orders: the header of every order and template (orders), the body
-- table of each order family (one row per document, key doc_id), the detail
-- tables with several rows per order, and the questionnaires that the account
-- orders carry. Column names are those of the export files; the version steps
-- add columns to several bodies (the settlement BIC, execution mode and
-- additional information of orders 35 and 36, the BICs, additional information
-- and block flag of order 170, the trade date of order 142 ...).
--
-- order40 has a column named "full": the word is reserved in PostgreSQL, so the
-- column is created quoted (lower case) and statements name it as "full".

-- The header of an order or template: format, participants, outgoing number and
-- date, execution period, registration by the depository.
create table orders (
  doc_id        integer not null,
  order_desc_id integer,
  deposit_c     citext,
  contrag_c     citext,
  contr_d_id    varchar(25),
  createdate    timestamp(3),
  execute_dt    timestamp(3),
  expirat_dt    timestamp(3),
  reg_n         varchar(35),
  reg_dt        timestamp(3),
  rejected      varchar(254),
  signatur      varchar(254),
  description   varchar(254),
  created_by    integer,
  constraint pk_orders primary key (doc_id)
)
go

create index ix_orders_descriptor on orders (order_desc_id)
go

-- Securities lines of an order: the pledge list, the lists of an exchange or a
-- transfer, by direction sec_dir; a line may name the depo account it is held
-- on (the obligation lines of order 18, the changed parameters of order 93).
create table order_sec (
  doc_id     integer not null,
  sec_dir    varchar(1),
  sec_code   citext,
  quantity   double precision,
  depo_acc_c citext,
  discount_i double precision,
  discount_o double precision,
  max_cost   double precision
)
go

create index ix_order_sec_doc on order_sec (doc_id)
go

-- Questionnaires carried by the account orders (01, 03, 05, 06, 90), numbered
-- within the document; the columns are those of persons.
create table ankets (
  doc_id      integer not null,
  anket_id    integer not null,
  person_c    citext,
  short_name  varchar(30),
  name        varchar(254),
  latin_name  varchar(254),
  f_or_p      varchar(1),
  country_c   citext,
  region_c    citext,
  num_reg     varchar(35),
  inn         varchar(12),
  iin         varchar(12),
  own_bic     varchar(11),
  sector_c    varchar(5),
  registr_c   varchar(35),
  regist_dat  timestamp(3),
  regist_org  varchar(120),
  jury_addr   varchar(254),
  post_addr   varchar(254),
  telephone   varchar(60),
  fax         varchar(60),
  swift       varchar(11),
  e_mail      varchar(60),
  cor_rur     varchar(35),
  bank_name   varchar(120),
  mrc_name    varchar(120),
  corr_bank   varchar(35),
  corr_fil    varchar(35),
  bic         varchar(11),
  cor_val     varchar(35),
  fc_bank_n   varchar(120),
  fc_mrc_n    varchar(120),
  fc_corr_b   varchar(35),
  fc_corr_f   varchar(35),
  fc_bic      varchar(11),
  license_n   varchar(35),
  license_d   timestamp(3),
  license_o   varchar(120),
  serv_place  citext,
  client_typ  citext,
  org_form    varchar(120),
  docum_type  varchar(1),
  docum_ser   varchar(10),
  rat_o_date  timestamp(3),
  who_r_out   varchar(120),
  constraint pk_ankets primary key (doc_id, anket_id)
)
go

-- Order 01: opening of a depo account with up to four sections.
create table order01 (
  doc_id     integer not null,
  account_t  citext,
  person_c   citext,
  contr_num  varchar(20),
  contr_date timestamp(3),
  corr_code  citext,
  trans_not  varchar(1),
  section_1  varchar(17),
  section_2  varchar(17),
  section_3  varchar(17),
  section_4  varchar(17),
  constraint pk_order01 primary key (doc_id)
)
go

-- Order 02.
create table order02 (
  doc_id     integer not null,
  depo_acc_c citext,
  deponent_c citext,
  base_on    varchar(254),
  contract_n varchar(20),
  contract_d timestamp(3),
  constraint pk_order02 primary key (doc_id)
)
go

-- Order 03: opening of a section; change "1" carries a changed questionnaire.
create table order03 (
  doc_id     integer not null,
  depo_acc_c citext,
  section_c  varchar(17),
  person_c   citext,
  change     varchar(1),
  constraint pk_order03 primary key (doc_id)
)
go

-- Orders 04 and 05 and order 06: the questionnaire of a participant.
create table order05 (
  doc_id   integer not null,
  person_c citext,
  change   varchar(1),
  constraint pk_order05 primary key (doc_id)
)
go

create table order06 (
  doc_id   integer not null,
  person_c citext,
  change   varchar(1),
  constraint pk_order06 primary key (doc_id)
)
go

-- Order 07: payment requisites of a participant, their securities lists per
-- requisite.
create table order07 (
  doc_id     integer not null,
  change     varchar(1),
  person_cod citext,
  destinatio citext,
  constraint pk_order07 primary key (doc_id)
)
go

create table o07_payment_req (
  doc_id     integer not null,
  pay_req_id integer not null,
  prop_curr  varchar(1),
  add_info   varchar(150),
  proper_cod varchar(30),
  bank_name  varchar(120),
  bank_city  varchar(120),
  bank_bic   varchar(9),
  bank_corr  varchar(35),
  inn        varchar(12),
  pay_name   varchar(120),
  pay_accoun varchar(35),
  addition   varchar(80),
  currency_c citext,
  ow_acc_n1  varchar(35),
  ow_acc_n2  varchar(35),
  ow_addr1   varchar(35),
  ow_addr2   varchar(35),
  owner_inn  varchar(12),
  owner_iin  varchar(12),
  ow_acc     varchar(35),
  ow_swift   varchar(11),
  ow_bn_n1   varchar(35),
  ow_bn_n2   varchar(35),
  ow_bn_a1   varchar(35),
  ow_bn_a2   varchar(35),
  ow_b_swift varchar(11),
  ow_b_bic   varchar(9),
  bank_acc_c varchar(35),
  md_bn_n1   varchar(35),
  md_bn_n2   varchar(35),
  md_bn_a1   varchar(35),
  md_bn_a2   varchar(35),
  md_b_swift varchar(11),
  md_b_bic   varchar(9),
  constraint pk_o07_payment_req primary key (doc_id, pay_req_id)
)
go

create table o07_pay_req_sec (
  doc_id         integer not null,
  pay_req_id     integer not null,
  pay_req_sec_id integer not null,
  depo_acc_c     citext,
  section_co     varchar(17),
  security_c     citext,
  constraint pk_o07_pay_req_sec primary key (doc_id, pay_req_id, pay_req_sec_id)
)
go

-- Transfer orders 10 to 13, 16, 20, 85 (the same body): from and to accounts,
-- sections and depositors, the loro and beneficiary accounts, the basis.
create table order10 (
  doc_id     integer not null,
  dep_acc_c  citext,
  sec_c      varchar(17),
  deponent_c citext,
  loro_depos citext,
  loro_acc_c citext,
  loro_sec_c varchar(17),
  loro_depon citext,
  cor_acc_c  citext,
  cor_sec_c  varchar(17),
  corr_code  citext,
  ben_acc_c  citext,
  ben_sec_c  varchar(17),
  ben_code   citext,
  base_on    varchar(254),
  based_numb varchar(20),
  based_date timestamp(3),
  constraint pk_order10 primary key (doc_id)
)
go

-- Orders 35, 35/1 and 37: reception of securities for safekeeping.
create table order35 (
  doc_id     integer not null,
  reestr_cod citext,
  oper_num   varchar(20),
  oper_date  timestamp(3),
  dep_acc_c  citext,
  deponent_c citext,
  sec_c      varchar(17),
  client_cod citext,
  sender_cod citext,
  full_name  varchar(254),
  oper_mark  varchar(1),
  sr_acc_c   varchar(35),
  doc_type   varchar(2),
  doc_num    varchar(20),
  doc_date   timestamp(3),
  doc2_num   varchar(20),
  doc2_date  timestamp(3),
  doc3_num   varchar(20),
  doc3_date  timestamp(3),
  base_on    varchar(254),
  security_c citext,
  security_q double precision,
  sec_price  double precision,
  curr_code  citext,
  constraint pk_order35 primary key (doc_id)
)
go

-- Orders 36, 38 and 38/1: withdrawal of securities from safekeeping.
create table order36 (
  doc_id     integer not null,
  dep_acc_c  citext,
  deponent_c citext,
  sec_c      varchar(17),
  client_cod citext,
  reestr_cod citext,
  full_name  varchar(254),
  is_account varchar(1),
  acc_type   varchar(2),
  recv_acc_c varchar(35),
  recv_name  varchar(120),
  recv_num   varchar(20),
  recv_part  varchar(10),
  recv_date  timestamp(3),
  recv_organ varchar(160),
  promise_ch varchar(1),
  doc_type   varchar(2),
  doc_num    varchar(20),
  doc_date   timestamp(3),
  doc2_num   varchar(20),
  doc2_date  timestamp(3),
  doc3_num   varchar(20),
  doc3_date  timestamp(3),
  fax        varchar(60),
  email      varchar(60),
  base_on    varchar(254),
  security_c citext,
  security_q double precision,
  sec_price  double precision,
  curr_code  citext,
  constraint pk_order36 primary key (doc_id)
)
go

-- Information requests 40 to 44 and 48.
create table order40 (
  doc_id     integer not null,
  depo_acc_c citext,
  section_c  varchar(17),
  security_c citext,
  start_date timestamp(3),
  end_date   timestamp(3),
  section_t  varchar(17),
  rep_form   citext,
  period     varchar(1),
  on_finish  varchar(1),
  "full"     varchar(1),
  person_c   citext,
  open_close integer,
  dparam     varchar(1),
  depos_code citext,
  sec_list   citext,
  constraint pk_order40 primary key (doc_id)
)
go

-- Order 4C: request for reports.
create table order4c (
  doc_id     integer not null,
  rep_form   citext,
  local      varchar(1),
  reg_no     varchar(35),
  reg_date   timestamp(3),
  report_no  varchar(35),
  report_dat timestamp(3),
  depo_oper_ varchar(35),
  oper_date  timestamp(3),
  start_date timestamp(3),
  end_date   timestamp(3),
  orders_typ citext,
  reciv_code citext,
  out_form   citext,
  inf_reps   varchar(254),
  constraint pk_order4c primary key (doc_id)
)
go

-- Order 70: cancellation of a registered order.
create table order70 (
  doc_id     integer not null,
  undo_reg_n varchar(35),
  undo_date  timestamp(3),
  undo_type  citext,
  base_on    varchar(254),
  contr_d_id varchar(25),
  createdate timestamp(3),
  constraint pk_order70 primary key (doc_id)
)
go

-- Order 90: sections of a depo account with the questionnaires of their
-- holders.
create table order90 (
  doc_id     integer not null,
  depo_acc_c citext,
  base_on    varchar(254),
  constraint pk_order90 primary key (doc_id)
)
go

create table o90_sections (
  doc_id     integer not null,
  section_id integer not null,
  section_co varchar(17),
  person_c   citext,
  f_or_p     varchar(1),
  change     varchar(1),
  anket_id   integer,
  constraint pk_o90_sections primary key (doc_id, section_id)
)
go

-- Order 142.
create table order142 (
  doc_id       integer not null,
  section_code varchar(17),
  based_on     varchar(254),
  constraint pk_order142 primary key (doc_id)
)
go

-- Orders 16/2, 16/3 and 17/0 to 17/30: transfers under a credit deal, with the
-- deal's questionnaire.
create table order170 (
  doc_id     integer not null,
  deal_num   varchar(16),
  con_code   citext,
  deal_date  timestamp(3),
  sen_acc    varchar(20),
  rec_acc    varchar(20),
  pay_sum    double precision,
  pay_curr   citext,
  dep_acc_c  citext,
  cor_acc_c  citext,
  sec_c      varchar(17),
  cor_sec_c  varchar(17),
  base_on    varchar(254),
  cr_date_in timestamp(3),
  cr_date_ou timestamp(3),
  add_percen citext,
  curr_credi citext,
  sum_credit double precision,
  rate_credi double precision,
  state_deal citext,
  deponent1  citext,
  deponent2  citext,
  rep_form   citext,
  constraint pk_order170 primary key (doc_id)
)
go

-- Orders 17/4 and 17/5.
create table order174 (
  doc_id     integer not null,
  deal_num   varchar(16),
  con_code   citext,
  deal_date  timestamp(3),
  base_acc   citext,
  base_sec   varchar(17),
  dep_acc_c  citext,
  cor_acc_c  citext,
  sec_c      varchar(17),
  cor_sec_c  varchar(17),
  base_on    varchar(254),
  deponent1  citext,
  deponent2  citext,
  deponent3  citext,
  constraint pk_order174 primary key (doc_id)
)
go
