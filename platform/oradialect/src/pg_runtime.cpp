// Oracle's built-ins on PostgreSQL, as the SQLite runtime (runtime.cpp,
// oranumber.cpp, oradate.cpp) has them: the same texts for the same values.
// Plain SQL functions where PostgreSQL's own do the work (the planner inlines
// them), PL/pgSQL where the masks need a formatter of our own.
#include "vargo/oradialect/pg_runtime.h"

#include "oradate_p.h"

#include <cstdio>

namespace vargo::ora {

namespace {

const char* const kScript = R"SQL(
CREATE SCHEMA IF NOT EXISTS ora;
GRANT USAGE ON SCHEMA ora TO PUBLIC;

-- SYSDATE: the server's clock, whole seconds, moved by the session's offset.
CREATE OR REPLACE FUNCTION ora.sysdate() RETURNS timestamp LANGUAGE sql STABLE AS $$
  SELECT date_trunc('second', statement_timestamp()::timestamp
         + COALESCE(NULLIF(current_setting('vargo.clock_offset_days', true), ''), '0')::float8 * interval '1 day')
$$;
CREATE OR REPLACE FUNCTION ora.session_user_name() RETURNS text LANGUAGE sql STABLE AS $$
  SELECT upper(session_user::text)
$$;

-- Oracle's text of a number (TO_CHAR without a mask): no zero before the
-- point, no trailing zeros, 15 significant digits as the embedded engine.
CREATE OR REPLACE FUNCTION ora.txt(text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT $1 $$;
CREATE OR REPLACE FUNCTION ora.txt(numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN $1 = trunc($1) AND abs($1) < 1e15 THEN trunc($1)::text
              ELSE regexp_replace(trim_scale(round($1, 14 - floor(log(abs($1)))::int))::text, '^(-?)0\.', '\1.') END
$$;
CREATE OR REPLACE FUNCTION ora.txt(integer) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT $1::text $$;
CREATE OR REPLACE FUNCTION ora.txt(bigint) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT $1::text $$;
CREATE OR REPLACE FUNCTION ora.txt(double precision) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT ora.txt($1::numeric) $$;
-- A date in text: the session date format dd/mm/yyyy, with the time when it has one.
CREATE OR REPLACE FUNCTION ora.txt(timestamp) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN $1 = date_trunc('day', $1) THEN to_char($1, 'DD/MM/YYYY') ELSE to_char($1, 'DD/MM/YYYY HH24:MI:SS') END
$$;

-- A number where Oracle converts a text implicitly (SUM, AVG of a text column).
CREATE OR REPLACE FUNCTION ora.num(integer) RETURNS integer LANGUAGE sql IMMUTABLE AS $$ SELECT $1 $$;
CREATE OR REPLACE FUNCTION ora.num(bigint) RETURNS bigint LANGUAGE sql IMMUTABLE AS $$ SELECT $1 $$;
CREATE OR REPLACE FUNCTION ora.num(numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT $1 $$;
CREATE OR REPLACE FUNCTION ora.num(double precision) RETURNS double precision LANGUAGE sql IMMUTABLE AS $$ SELECT $1 $$;

-- Arithmetic in days: date + n, date - n, date - date.
CREATE OR REPLACE FUNCTION ora.add(numeric, numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT $1 + $2 $$;
CREATE OR REPLACE FUNCTION ora.add(timestamp, numeric) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
  SELECT $1 + round($2 * 86400) * interval '1 second'
$$;
CREATE OR REPLACE FUNCTION ora.add(numeric, timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
  SELECT $2 + round($1 * 86400) * interval '1 second'
$$;
CREATE OR REPLACE FUNCTION ora.sub(numeric, numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT $1 - $2 $$;
CREATE OR REPLACE FUNCTION ora.sub(timestamp, numeric) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
  SELECT $1 - round($2 * 86400) * interval '1 second'
$$;
CREATE OR REPLACE FUNCTION ora.sub(timestamp, timestamp) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT extract(epoch FROM ($1 - $2)) / 86400
$$;

-- Numbers.
CREATE OR REPLACE FUNCTION ora.sign(numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT sign($1) $$;
CREATE OR REPLACE FUNCTION ora.ceil(numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT ceil($1) $$;
CREATE OR REPLACE FUNCTION ora.floor(numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT floor($1) $$;
CREATE OR REPLACE FUNCTION ora.power(numeric, numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT power($1, $2) $$;
CREATE OR REPLACE FUNCTION ora.mod(numeric, numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN $2 = 0 THEN $1 ELSE mod($1, $2) END
$$;
CREATE OR REPLACE FUNCTION ora.round(numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT round($1) $$;
CREATE OR REPLACE FUNCTION ora.round(numeric, numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT round($1, trunc($2)::int)
$$;
CREATE OR REPLACE FUNCTION ora.trunc(numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT trunc($1) $$;
CREATE OR REPLACE FUNCTION ora.trunc(numeric, numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT trunc($1, trunc($2)::int)
$$;

-- TRUNC / ROUND of a date to a unit named by an Oracle format.
CREATE OR REPLACE FUNCTION ora.date_unit(d timestamp, unit text, rnd boolean) RETURNS timestamp
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE u text := upper(unit);
BEGIN
  IF d IS NULL OR unit IS NULL THEN RETURN NULL; END IF;
  IF u IN ('DD', 'DDD', 'J') THEN
    RETURN date_trunc('day', CASE WHEN rnd THEN d + interval '12 hours' ELSE d END);
  ELSIF u IN ('MM', 'MON', 'MONTH') THEN
    RETURN date_trunc('month', CASE WHEN rnd AND extract(day FROM d) >= 16 THEN d + interval '1 month' ELSE d END);
  ELSIF u IN ('YYYY', 'YY', 'YEAR', 'Y', 'RRRR', 'RR', 'SYYYY') THEN
    RETURN date_trunc('year', CASE WHEN rnd AND extract(month FROM d) >= 7 THEN d + interval '1 year' ELSE d END);
  ELSIF u IN ('HH', 'HH24', 'HH12') THEN
    RETURN date_trunc('hour', CASE WHEN rnd THEN d + interval '30 minutes' ELSE d END);
  ELSIF u = 'MI' THEN
    RETURN date_trunc('minute', CASE WHEN rnd THEN d + interval '30 seconds' ELSE d END);
  END IF;
  RAISE EXCEPTION 'ORA-01899: bad precision specifier';
END
$$;
CREATE OR REPLACE FUNCTION ora.trunc(timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$ SELECT date_trunc('day', $1) $$;
CREATE OR REPLACE FUNCTION ora.trunc(timestamp, text) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
  SELECT ora.date_unit($1, $2, false)
$$;
CREATE OR REPLACE FUNCTION ora.round(timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
  SELECT date_trunc('day', $1 + interval '12 hours')
$$;
CREATE OR REPLACE FUNCTION ora.round(timestamp, text) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
  SELECT ora.date_unit($1, $2, true)
$$;

-- Dates.
CREATE OR REPLACE FUNCTION ora.last_day(timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
  SELECT date_trunc('month', $1) + interval '1 month - 1 day' + ($1 - date_trunc('day', $1))
$$;
CREATE OR REPLACE FUNCTION ora.add_months(timestamp, numeric) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN date_trunc('day', $1) = date_trunc('month', $1) + interval '1 month - 1 day'
              THEN date_trunc('month', $1 + trunc($2)::int * interval '1 month') + interval '1 month - 1 day'
                   + ($1 - date_trunc('day', $1))
              ELSE $1 + trunc($2)::int * interval '1 month' END
$$;
CREATE OR REPLACE FUNCTION ora.months_between(a timestamp, b timestamp) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT (extract(year FROM a) - extract(year FROM b)) * 12 + extract(month FROM a) - extract(month FROM b)
         + CASE WHEN extract(day FROM a) = extract(day FROM b)
                  OR (date_trunc('day', a) = date_trunc('month', a) + interval '1 month - 1 day'
                      AND date_trunc('day', b) = date_trunc('month', b) + interval '1 month - 1 day')
                THEN 0
                ELSE (extract(day FROM a) + extract(epoch FROM (a - date_trunc('day', a))) / 86400
                      - extract(day FROM b) - extract(epoch FROM (b - date_trunc('day', b))) / 86400) / 31 END
$$;
CREATE OR REPLACE FUNCTION ora.extract(text, timestamp) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE upper($1) WHEN 'YEAR' THEN extract(year FROM $2) WHEN 'MONTH' THEN extract(month FROM $2)
                        WHEN 'DAY' THEN extract(day FROM $2) WHEN 'HOUR' THEN extract(hour FROM $2)
                        WHEN 'MINUTE' THEN extract(minute FROM $2) WHEN 'SECOND' THEN floor(extract(second FROM $2)) END
$$;

-- Texts. '' is NULL: a function whose result would be empty gives NULL.
CREATE OR REPLACE FUNCTION ora.substr_part(s text, p numeric, l numeric, has_len boolean) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE n int; pos numeric; len numeric;
BEGIN
  IF s IS NULL OR p IS NULL OR (has_len AND l IS NULL) THEN RETURN NULL; END IF;
  n := length(s);
  pos := trunc(p);
  IF pos = 0 THEN pos := 1; END IF;
  IF pos < 0 THEN pos := n + pos + 1; END IF;
  IF pos < 1 OR pos > n THEN RETURN NULL; END IF;
  len := n - pos + 1;
  IF has_len THEN
    len := least(trunc(l), len);
    IF len < 1 THEN RETURN NULL; END IF;
  END IF;
  RETURN substr(s, pos::int, len::int);
END
$$;
CREATE OR REPLACE FUNCTION ora.substr(text, numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT ora.substr_part($1, $2, NULL, false) $$;
CREATE OR REPLACE FUNCTION ora.substr(text, numeric, numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT ora.substr_part($1, $2, $3, true) $$;
CREATE OR REPLACE FUNCTION ora.instr(s text, sub text, p numeric DEFAULT 1, occ numeric DEFAULT 1) RETURNS numeric
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE n int; m int; pos bigint; o bigint; i bigint;
BEGIN
  IF s IS NULL OR sub IS NULL OR p IS NULL OR occ IS NULL THEN RETURN NULL; END IF;
  pos := trunc(p); o := trunc(occ);
  IF o < 1 THEN RAISE EXCEPTION 'ORA-01428: argument is out of range'; END IF;
  IF pos = 0 THEN RETURN 0; END IF;
  n := length(s); m := length(sub);
  IF pos > 0 THEN
    i := pos;
    WHILE i + m - 1 <= n LOOP
      IF substr(s, i::int, m) = sub THEN o := o - 1; IF o = 0 THEN RETURN i; END IF; END IF;
      i := i + 1;
    END LOOP;
  ELSE
    i := n + pos + 1;
    WHILE i >= 1 LOOP
      IF i + m - 1 <= n AND substr(s, i::int, m) = sub THEN o := o - 1; IF o = 0 THEN RETURN i; END IF; END IF;
      i := i - 1;
    END LOOP;
  END IF;
  RETURN 0;
END
$$;
CREATE OR REPLACE FUNCTION ora.upper(text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT upper($1 COLLATE "und-x-icu") COLLATE "C" $$;
CREATE OR REPLACE FUNCTION ora.lower(text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT lower($1 COLLATE "und-x-icu") COLLATE "C" $$;
CREATE OR REPLACE FUNCTION ora.initcap(text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT initcap($1 COLLATE "und-x-icu") COLLATE "C" $$;
CREATE OR REPLACE FUNCTION ora.trim(text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(btrim($1, ' '), '') $$;
CREATE OR REPLACE FUNCTION ora.trim(text, text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(btrim($1, $2), '') $$;
CREATE OR REPLACE FUNCTION ora.ltrim(text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(ltrim($1, ' '), '') $$;
CREATE OR REPLACE FUNCTION ora.ltrim(text, text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(ltrim($1, $2), '') $$;
CREATE OR REPLACE FUNCTION ora.rtrim(text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(rtrim($1, ' '), '') $$;
CREATE OR REPLACE FUNCTION ora.rtrim(text, text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(rtrim($1, $2), '') $$;
-- LPAD / RPAD stop at the 4000 characters of a VARCHAR2.
CREATE OR REPLACE FUNCTION ora.lpad(text, numeric, text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN trunc($2) < 1 THEN NULL ELSE NULLIF(lpad($1, least(trunc($2), 4000)::int, $3), '') END
$$;
CREATE OR REPLACE FUNCTION ora.rpad(text, numeric, text DEFAULT ' ') RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN trunc($2) < 1 THEN NULL ELSE NULLIF(rpad($1, least(trunc($2), 4000)::int, $3), '') END
$$;
CREATE OR REPLACE FUNCTION ora.length(text) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(length($1), 0) $$;
CREATE OR REPLACE FUNCTION ora.replace(text, text, text DEFAULT NULL) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT NULLIF(CASE WHEN $2 IS NULL OR $2 = '' THEN $1 ELSE replace($1, $2, COALESCE($3, '')) END, '')
$$;
CREATE OR REPLACE FUNCTION ora.translate(text, text, text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT NULLIF(translate($1, $2, $3), '')
$$;
CREATE OR REPLACE FUNCTION ora.chr(numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT chr($1::int) $$;
CREATE OR REPLACE FUNCTION ora.ascii(text) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT ascii($1) $$;

-- TO_NUMBER: blanks around the number allowed; "," is the decimal point when
-- the text has no "."; with a mask, G and D are "." and ",".
CREATE OR REPLACE FUNCTION ora.to_number(numeric) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT $1 $$;
CREATE OR REPLACE FUNCTION ora.to_number(t text) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE s text := btrim(t, E' \t');
BEGIN
  IF s IS NULL OR s = '' THEN RETURN NULL; END IF;
  IF position('.' IN s) = 0 AND length(s) - length(replace(s, ',', '')) = 1 THEN s := replace(s, ',', '.'); END IF;
  IF left(s, 1) = '+' THEN s := substr(s, 2); END IF;
  IF s !~ '^-?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?$' THEN
    RAISE EXCEPTION 'ORA-01722: invalid number';
  END IF;
  RETURN s::numeric;
END
$$;
CREATE OR REPLACE FUNCTION ora.to_number(t text, mask text) RETURNS numeric LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE m text := upper(mask); nls boolean; s text;
BEGIN
  IF t IS NULL OR mask IS NULL THEN RETURN NULL; END IF;
  nls := position('D' IN m) > 0 OR position('G' IN m) > 0;
  s := translate(t, '$ ', '');
  IF nls THEN s := translate(replace(s, '.', ''), ',', '.'); ELSE s := replace(s, ',', ''); END IF;
  RETURN ora.to_number(s);
END
$$;

CREATE OR REPLACE FUNCTION ora.num(text) RETURNS numeric LANGUAGE sql IMMUTABLE AS $$ SELECT ora.to_number($1) $$;

-- Names of months and week days, as the masks MONTH, MON, DAY, DY print them.
CREATE OR REPLACE FUNCTION ora.cased(name text, written text) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN left(written, 1) !~ '[a-z]' AND (length(written) < 2 OR substr(written, 2, 1) !~ '[a-z]') THEN name
              WHEN left(written, 1) !~ '[a-z]' THEN left(name, 1) || lower(substr(name, 2) COLLATE "und-x-icu")
              ELSE lower(name COLLATE "und-x-icu") END
$$;

-- The element of a date mask at position i (longer elements first), or ''.
CREATE OR REPLACE FUNCTION ora.date_element(mask text, i int) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT COALESCE((SELECT e FROM unnest(ARRAY['YYYY', 'RRRR', 'HH24', 'HH12', 'MONTH', 'MON', 'YYY', 'DAY', 'DDD', 'YY',
                                              'RR', 'MM', 'DD', 'DY', 'HH', 'MI', 'SS', 'AM', 'PM', 'FM', 'D', 'J'])
                               WITH ORDINALITY AS x(e, k)
                    WHERE upper(substr(mask, i, length(e))) = e ORDER BY k LIMIT 1), '')
$$;

CREATE OR REPLACE FUNCTION ora.is_date_mask(mask text) RETURNS boolean LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE i int := 1; n int := length(mask); e text; close int;
BEGIN
  WHILE i <= n LOOP
    IF substr(mask, i, 1) = '"' THEN
      close := position('"' IN substr(mask, i + 1));
      IF close = 0 THEN RETURN false; END IF;
      i := i + close + 1;
      CONTINUE;
    END IF;
    e := ora.date_element(mask, i);
    IF e <> '' AND e <> 'FM' AND e <> 'D' THEN RETURN true; END IF;
    i := i + greatest(length(e), 1);
  END LOOP;
  RETURN false;
END
$$;

CREATE OR REPLACE FUNCTION ora.num2(v int, width int, fm boolean) RETURNS text LANGUAGE sql IMMUTABLE AS $$
  SELECT CASE WHEN fm THEN v::text ELSE lpad(v::text, width, '0') END
$$;
CREATE OR REPLACE FUNCTION ora.to_char(d timestamp, mask text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  months text[] := ARRAY['JANEIRO', 'FEVEREIRO', 'MARÇO', 'ABRIL', 'MAIO', 'JUNHO', 'JULHO', 'AGOSTO', 'SETEMBRO',
                         'OUTUBRO', 'NOVEMBRO', 'DEZEMBRO'];
  months3 text[] := ARRAY['JAN', 'FEV', 'MAR', 'ABR', 'MAI', 'JUN', 'JUL', 'AGO', 'SET', 'OUT', 'NOV', 'DEZ'];
  wdays text[] := ARRAY['DOMINGO', 'SEGUNDA-FEIRA', 'TERÇA-FEIRA', 'QUARTA-FEIRA', 'QUINTA-FEIRA', 'SEXTA-FEIRA', 'SÁBADO'];
  wdays3 text[] := ARRAY['DOM', 'SEG', 'TER', 'QUA', 'QUI', 'SEX', 'SÁB'];
  o text := ''; fm boolean := false; i int := 1; n int; e text; w text; c text; close int; nm text;
  y int; mo int; dd int; hh int; mi int; ss int; dow int;
BEGIN
  IF d IS NULL OR mask IS NULL THEN RETURN NULL; END IF;
  n := length(mask);
  y := extract(year FROM d); mo := extract(month FROM d); dd := extract(day FROM d);
  hh := extract(hour FROM d); mi := extract(minute FROM d); ss := floor(extract(second FROM d));
  dow := extract(dow FROM d);
  WHILE i <= n LOOP
    c := substr(mask, i, 1);
    IF c = '"' THEN
      close := position('"' IN substr(mask, i + 1));
      IF close = 0 THEN RAISE EXCEPTION 'ORA-01821: date format not recognized: %', left(mask, 100); END IF;
      o := o || substr(mask, i + 1, close - 1);
      i := i + close + 1;
      CONTINUE;
    END IF;
    e := ora.date_element(mask, i);
    IF e = '' THEN
      IF c ~ '[A-Za-z]' THEN RAISE EXCEPTION 'ORA-01821: date format not recognized: %', left(mask, 100); END IF;
      o := o || c;
      i := i + 1;
      CONTINUE;
    END IF;
    w := substr(mask, i, length(e));
    i := i + length(e);
    IF e = 'FM' THEN fm := NOT fm;
    ELSIF e IN ('YYYY', 'RRRR') THEN o := o || ora.num2(y, 4, fm);
    ELSIF e = 'YYY' THEN o := o || ora.num2(y % 1000, 3, fm);
    ELSIF e IN ('YY', 'RR') THEN o := o || ora.num2(y % 100, 2, fm);
    ELSIF e = 'MM' THEN o := o || ora.num2(mo, 2, fm);
    ELSIF e = 'MONTH' THEN
      nm := ora.cased(months[mo], w);
      -- Padded to nine bytes, as the embedded engine does.
      IF NOT fm AND octet_length(nm) < 9 THEN nm := nm || repeat(' ', 9 - octet_length(nm)); END IF;
      o := o || nm;
    ELSIF e = 'MON' THEN o := o || ora.cased(months3[mo], w);
    ELSIF e = 'DD' THEN o := o || ora.num2(dd, 2, fm);
    ELSIF e = 'DDD' THEN o := o || ora.num2(extract(doy FROM d)::int, 3, fm);
    ELSIF e = 'DAY' THEN o := o || ora.cased(wdays[dow + 1], w);
    ELSIF e = 'DY' THEN o := o || ora.cased(wdays3[dow + 1], w);
    ELSIF e = 'D' THEN o := o || ora.num2(dow + 1, 1, fm);
    ELSIF e = 'HH24' THEN o := o || ora.num2(hh, 2, fm);
    ELSIF e IN ('HH', 'HH12') THEN o := o || ora.num2(CASE WHEN hh % 12 = 0 THEN 12 ELSE hh % 12 END, 2, fm);
    ELSIF e = 'MI' THEN o := o || ora.num2(mi, 2, fm);
    ELSIF e = 'SS' THEN o := o || ora.num2(ss, 2, fm);
    ELSIF e IN ('AM', 'PM') THEN o := o || CASE WHEN hh < 12 THEN 'AM' ELSE 'PM' END;
    ELSIF e = 'J' THEN o := o || ora.num2((d::date - date '1899-12-30') + 2415019, 7, fm);
    END IF;
  END LOOP;
  IF octet_length(o) > 4000 THEN RAISE EXCEPTION 'ORA-01801: date format is too long for internal buffer'; END IF;
  RETURN o;
END
$$;

-- TO_CHAR(n, mask) for the numeric masks (9 0 , . G D $ and FM); G and D
-- are "." and ",". A date mask reads the number as days since 1899-12-30.
CREATE OR REPLACE FUNCTION ora.to_char(v numeric, mask text) RETURNS text LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
  m text := mask; fm boolean := false; dollar boolean := false; int_mask text := ''; frac_mask text := '';
  in_frac boolean := false; dec_char text := '.'; u text; r numeric; neg boolean; int_digits text; frac_digits text;
  slots int := 0; width int; first_zero int; int_out text := ''; taken int := 0; any_printed boolean := false;
  k int; c text; digit_left boolean; body text; keep int; t text;
BEGIN
  IF v IS NULL OR mask IS NULL THEN RETURN NULL; END IF;
  IF ora.is_date_mask(mask) THEN
    RETURN ora.to_char(timestamp '1899-12-30' + round(v * 86400) * interval '1 second', mask);
  END IF;
  IF upper(left(m, 2)) = 'FM' THEN fm := true; m := substr(m, 3); END IF;
  IF left(m, 1) = '$' THEN dollar := true; m := substr(m, 2); END IF;
  FOR i IN 1..length(m) LOOP
    u := upper(substr(m, i, 1));
    IF u IN ('9', '0') THEN
      IF in_frac THEN frac_mask := frac_mask || u; ELSE int_mask := int_mask || u; END IF;
    ELSIF u IN ('.', 'D') THEN
      IF in_frac THEN RAISE EXCEPTION 'ORA-01481: invalid number format model: %', left(mask, 100); END IF;
      in_frac := true;
      dec_char := CASE WHEN u = 'D' THEN ',' ELSE '.' END;
    ELSIF u IN (',', 'G') AND NOT in_frac THEN
      int_mask := int_mask || u;
    ELSE
      RAISE EXCEPTION 'ORA-01481: invalid number format model: %', left(mask, 100);
    END IF;
  END LOOP;
  IF int_mask = '' AND frac_mask = '' THEN
    RAISE EXCEPTION 'ORA-01481: invalid number format model: %', left(mask, 100);
  END IF;
  r := round(v, length(frac_mask));
  neg := r < 0;
  t := trim_scale(abs(r))::text;
  int_digits := split_part(t, '.', 1);
  frac_digits := split_part(t, '.', 2);
  IF int_digits = '0' THEN int_digits := ''; END IF;
  frac_digits := rpad(frac_digits, length(frac_mask), '0');
  slots := length(replace(replace(int_mask, ',', ''), 'G', ''));
  width := length(int_mask) + CASE WHEN in_frac THEN 1 + length(frac_mask) ELSE 0 END + CASE WHEN dollar THEN 1 ELSE 0 END + 1;
  IF length(int_digits) > slots THEN RETURN repeat('#', width); END IF;
  first_zero := position('0' IN int_mask);
  k := length(int_mask);
  WHILE k >= 1 LOOP
    c := substr(int_mask, k, 1);
    IF c IN ('9', '0') THEN
      IF taken < length(int_digits) THEN
        int_out := substr(int_digits, length(int_digits) - taken, 1) || int_out;
        taken := taken + 1;
        any_printed := true;
      ELSIF first_zero > 0 AND k >= first_zero THEN
        int_out := '0' || int_out;
        any_printed := true;
      ELSE
        int_out := chr(1) || int_out;
      END IF;
    ELSE
      digit_left := taken < length(int_digits) OR (first_zero > 0 AND k > first_zero);
      int_out := CASE WHEN digit_left THEN CASE WHEN c = 'G' THEN '.' ELSE ',' END ELSE chr(1) END || int_out;
    END IF;
    k := k - 1;
  END LOOP;
  IF NOT any_printed AND frac_mask = '' THEN
    int_out := CASE WHEN int_out = '' THEN '0' ELSE left(int_out, length(int_out) - 1) || '0' END;
  END IF;
  body := replace(int_out, chr(1), '');
  IF in_frac THEN
    IF fm THEN
      keep := length(frac_digits);
      WHILE keep > 0 AND substr(frac_digits, keep, 1) = '0' AND substr(frac_mask, keep, 1) = '9' LOOP
        keep := keep - 1;
      END LOOP;
      frac_digits := left(frac_digits, keep);
    END IF;
    body := body || dec_char || frac_digits;
  END IF;
  IF dollar THEN body := '$' || body; END IF;
  IF fm THEN RETURN CASE WHEN neg THEN '-' ELSE '' END || body; END IF;
  body := CASE WHEN neg THEN '-' ELSE ' ' END || body;
  RETURN lpad(body, greatest(width, length(body)), ' ');
END
$$;
CREATE OR REPLACE FUNCTION ora.to_char(numeric) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT ora.txt($1) $$;
CREATE OR REPLACE FUNCTION ora.to_char(timestamp) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT ora.txt($1) $$;
CREATE OR REPLACE FUNCTION ora.to_char(text) RETURNS text LANGUAGE sql IMMUTABLE AS $$ SELECT $1 $$;

-- TO_DATE(text, mask). Elements missing from the mask default as Oracle's:
-- current year and month, day 1, midnight. Punctuation in the mask matches
-- any punctuation (or none) in the text.
CREATE OR REPLACE FUNCTION ora.to_date(t text, mask text) RETURNS timestamp LANGUAGE plpgsql STABLE AS $$
DECLARE
  months text[] := ARRAY['JANEIRO', 'FEVEREIRO', 'MARÇO', 'ABRIL', 'MAIO', 'JUNHO', 'JULHO', 'AGOSTO', 'SETEMBRO',
                         'OUTUBRO', 'NOVEMBRO', 'DEZEMBRO'];
  months3 text[] := ARRAY['JAN', 'FEV', 'MAR', 'ABR', 'MAI', 'JUN', 'JUL', 'AGO', 'SET', 'OUT', 'NOV', 'DEZ'];
  today timestamp := ora.sysdate();
  y int := extract(year FROM today); mo int := extract(month FROM today); dd int := 1; hh int := 0; mi int := 0; ss int := 0;
  pm boolean := false; twelve boolean := false; i int := 1; p int := 1; n int; tn int; e text; c text; lit text;
  close int; v int; digits text; found int;
BEGIN
  IF t IS NULL OR mask IS NULL THEN RETURN NULL; END IF;
  n := length(mask); tn := length(t);
  WHILE i <= n LOOP
    c := substr(mask, i, 1);
    IF c = '"' THEN
      close := position('"' IN substr(mask, i + 1));
      IF close = 0 THEN RAISE EXCEPTION 'ORA-01861: literal does not match format string'; END IF;
      lit := substr(mask, i + 1, close - 1);
      IF substr(t, p, length(lit)) <> lit THEN RAISE EXCEPTION 'ORA-01861: literal does not match format string'; END IF;
      p := p + length(lit);
      i := i + close + 1;
      CONTINUE;
    END IF;
    e := ora.date_element(mask, i);
    IF e = '' THEN
      i := i + 1;
      IF p <= tn AND substr(t, p, 1) !~ '[0-9A-Za-z]' THEN p := p + 1; END IF;
      CONTINUE;
    END IF;
    i := i + length(e);
    IF e = 'FM' THEN CONTINUE; END IF;
    IF e IN ('YYYY', 'RRRR', 'YY', 'RR', 'MM', 'DD', 'HH24', 'HH', 'HH12', 'MI', 'SS') THEN
      WHILE p <= tn AND substr(t, p, 1) = ' ' LOOP p := p + 1; END LOOP;
      digits := substring(substr(t, p) FROM '^[0-9]{1,' || CASE WHEN e IN ('YYYY', 'RRRR', 'RR') THEN 4 ELSE 2 END || '}');
      IF digits IS NULL THEN
        v := NULL;
      ELSE
        v := digits::int;
        p := p + length(digits);
      END IF;
    END IF;
    IF e IN ('YYYY', 'RRRR') THEN
      IF v IS NULL THEN RAISE EXCEPTION 'ORA-01841: (full) year must be between -4713 and +9999'; END IF;
      y := CASE WHEN e = 'RRRR' AND v < 100 THEN CASE WHEN v < 50 THEN 2000 + v ELSE 1900 + v END ELSE v END;
    ELSIF e IN ('YY', 'RR') THEN
      IF v IS NULL THEN RAISE EXCEPTION 'ORA-01841: (full) year must be between -4713 and +9999'; END IF;
      IF e = 'RR' AND v < 100 THEN y := CASE WHEN v < 50 THEN 2000 + v ELSE 1900 + v END;
      ELSIF e = 'YY' THEN y := y / 100 * 100 + v;
      ELSE y := v;
      END IF;
    ELSIF e = 'MM' THEN
      IF v IS NULL OR v < 1 OR v > 12 THEN RAISE EXCEPTION 'ORA-01843: not a valid month'; END IF;
      mo := v;
    ELSIF e IN ('MON', 'MONTH') THEN
      WHILE p <= tn AND substr(t, p, 1) = ' ' LOOP p := p + 1; END LOOP;
      found := 0;
      FOR k IN 1..12 LOOP
        IF substr(t, p, length(months[k])) = months[k] THEN p := p + length(months[k]); found := k; EXIT;
        ELSIF substr(t, p, 3) = months3[k] THEN p := p + 3; found := k; EXIT;
        END IF;
      END LOOP;
      IF found = 0 THEN RAISE EXCEPTION 'ORA-01843: not a valid month'; END IF;
      mo := found;
    ELSIF e = 'DD' THEN
      IF v IS NULL OR v < 1 OR v > 31 THEN
        RAISE EXCEPTION 'ORA-01847: day of month must be between 1 and last day of month';
      END IF;
      dd := v;
    ELSIF e = 'HH24' THEN
      IF v IS NULL OR v > 23 THEN RAISE EXCEPTION 'ORA-01850: hour must be between 0 and 23'; END IF;
      hh := v;
    ELSIF e IN ('HH', 'HH12') THEN
      IF v IS NULL OR v < 1 OR v > 12 THEN RAISE EXCEPTION 'ORA-01849: hour must be between 1 and 12'; END IF;
      hh := v; twelve := true;
    ELSIF e = 'MI' THEN
      IF v IS NULL OR v > 59 THEN RAISE EXCEPTION 'ORA-01851: minutes must be between 0 and 59'; END IF;
      mi := v;
    ELSIF e = 'SS' THEN
      IF v IS NULL OR v > 59 THEN RAISE EXCEPTION 'ORA-01852: seconds must be between 0 and 59'; END IF;
      ss := v;
    ELSIF e IN ('AM', 'PM') THEN
      WHILE p <= tn AND substr(t, p, 1) = ' ' LOOP p := p + 1; END LOOP;
      IF substr(t, p, 2) = 'PM' THEN pm := true;
      ELSIF substr(t, p, 2) <> 'AM' THEN RAISE EXCEPTION 'ORA-01855: AM/A.M. or PM/P.M. required';
      END IF;
      p := p + 2;
    ELSE
      RAISE EXCEPTION 'ORA-01821: date format not recognized';
    END IF;
  END LOOP;
  WHILE p <= tn AND substr(t, p, 1) = ' ' LOOP p := p + 1; END LOOP;
  IF p <= tn THEN
    RAISE EXCEPTION 'ORA-01830: date format picture ends before converting entire input string';
  END IF;
  IF twelve THEN hh := hh % 12 + CASE WHEN pm THEN 12 ELSE 0 END; END IF;
  IF y < 1 OR y > 9999 THEN RAISE EXCEPTION 'ORA-01841: (full) year must be between -4713 and +9999, and not be 0'; END IF;
  IF dd > extract(day FROM make_date(y, mo, 1) + interval '1 month - 1 day') THEN
    RAISE EXCEPTION 'ORA-01839: date not valid for month specified';
  END IF;
  RETURN make_timestamp(y, mo, dd, hh, mi, ss);
END
$$;
-- Without a mask: the session's date format dd/mm/yyyy, a time may follow.
CREATE OR REPLACE FUNCTION ora.to_date(t text) RETURNS timestamp LANGUAGE plpgsql STABLE AS $$
BEGIN
  IF t IS NULL THEN RETURN NULL; END IF;
  BEGIN
    RETURN ora.to_date(t, 'DD/MM/YYYY HH24:MI:SS');
  EXCEPTION WHEN raise_exception THEN
    RETURN ora.to_date(t, 'DD/MM/YYYY');
  END;
END
$$;
CREATE OR REPLACE FUNCTION ora.to_date(timestamp) RETURNS timestamp LANGUAGE sql IMMUTABLE AS $$ SELECT $1 $$;
)SQL";

} // namespace

const std::string& postgresRuntimeScript()
{
    static const std::string script = kScript;
    return script;
}

std::string serverTimestampText(double days)
{
    const DateParts p = splitDays(days);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute, p.second);
    return buf;
}

} // namespace vargo::ora
