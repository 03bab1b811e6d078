-- Date as German short date (05.03.2026); only numeric patterns, so lc_time has no say.
CREATE OR REPLACE FUNCTION my_datetostr(datum timestamp)
RETURNS varchar(10)
LANGUAGE sql
IMMUTABLE PARALLEL SAFE
AS $$
  SELECT to_char(datum, 'DD.MM.YYYY')
$$;
