-- The lists of received corporate-action notifications, meeting notifications
-- and information letters.
create table if not exists corp_action_notifications (
  doc_id                integer not null,
  iso_notify_type       varchar(35) null,
  information           varchar(4) null,
  action_date           timestamp(3) null,
  action_type           varchar(4) null,
  voluntarily_mandatory varchar(4) null,
  reference             varchar(35) null,
  security_code         varchar(12) null,
  isin                  varchar(12) null,
  account_code          varchar(35) null,
  payment_agent         varchar(350) null,
  constraint pk_corp_action_notifications primary key (doc_id),
  constraint fk_corp_action_notifications_documents foreign key (doc_id) references documents (doc_id)
);
create table if not exists meeting_notifications (
  doc_id          integer not null,
  iso_notify_type varchar(35) null,
  notify_id       varchar(35) null,
  reference       varchar(16) null,
  action_date     timestamp(3) null,
  action_type     varchar(4) null,
  issuer_code     varchar(12) null,
  security_code   varchar(12) null,
  isin            varchar(12) null,
  constraint pk_meeting_notifications primary key (doc_id),
  constraint fk_meeting_notifications_documents foreign key (doc_id) references documents (doc_id)
);
create table if not exists information_letters (
  doc_id integer not null,
  header varchar(350) null,
  constraint pk_information_letters primary key (doc_id),
  constraint fk_information_letters_documents foreign key (doc_id) references documents (doc_id)
);
