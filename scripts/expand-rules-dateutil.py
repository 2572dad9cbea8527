#!/usr/bin/python3
"""Expands recurrence rules with python-dateutil, an independent RFC 5545 implementation, and
writes web/calendar/fixtures/dateutil-expansions.json for the calendar tests.

Needs Debian's python3-dateutil. Run once from the repository root; the output is committed:
    /usr/bin/python3 scripts/expand-rules-dateutil.py

Rules are written in the calendar's own rule form (days 0 = Sunday to 6 = Saturday). Every rule
set is all-day, so the days are plain calendar days. Rules that mix ordinal and plain weekdays
are left out: dateutil keeps only the days that match both kinds, where RFC 5545 keeps either.
"""
import json
import random
from datetime import date, datetime, timedelta
from pathlib import Path

from dateutil import rrule as du

OUTPUT = Path(__file__).resolve().parent.parent / "web/calendar/fixtures/dateutil-expansions.json"
SEED = 5545
RANDOM_RULES = 300
FREQUENCIES = {"daily": du.DAILY, "weekly": du.WEEKLY, "monthly": du.MONTHLY, "yearly": du.YEARLY}
# How far a random rule's window reaches, in days, by frequency.
WINDOW_DAYS = {"daily": 400, "weekly": 900, "monthly": 2500, "yearly": 9000}

# Rules in their calendar form; the window is [from, to]. Text weekdays are shorthand.
NAMED = [
    # RFC 5545 examples that a rule without times of day can express.
    ("every year in June and July, 10 times", "1997-06-10",
     {"frequency": "yearly", "byMonth": [6, 7], "count": 10}, "1997-06-10", "2003-12-31"),
    ("every third year on days 1, 100 and 200, 10 times", "1997-01-01",
     {"frequency": "yearly", "interval": 3, "byYearDay": [1, 100, 200], "count": 10},
     "1997-01-01", "2010-12-31"),
    ("the 20th Monday of every year", "1997-05-19",
     {"frequency": "yearly", "byWeekday": ["20MO"]}, "1997-05-19", "1999-12-31"),
    ("Monday of week 20", "1997-05-12",
     {"frequency": "yearly", "byWeekNo": [20], "byWeekday": ["MO"]}, "1997-05-12", "1999-12-31"),
    ("every Thursday in March", "1997-03-13",
     {"frequency": "yearly", "byMonth": [3], "byWeekday": ["TH"]}, "1997-03-13", "1999-12-31"),
    ("every Friday the 13th", "1997-09-02",
     {"frequency": "monthly", "byWeekday": ["FR"], "byMonthDay": [13]}, "1997-09-02", "2000-12-31"),
    ("the first Saturday after the first Sunday", "1997-09-13",
     {"frequency": "monthly", "byWeekday": ["SA"], "byMonthDay": [7, 8, 9, 10, 11, 12, 13]},
     "1997-09-13", "1998-06-30"),
    ("US presidential election day", "1996-11-05",
     {"frequency": "yearly", "interval": 4, "byMonth": [11], "byWeekday": ["TU"],
      "byMonthDay": [2, 3, 4, 5, 6, 7, 8]}, "1996-11-05", "2024-12-31"),
    ("the third of Tuesday, Wednesday and Thursday, 3 times", "1997-09-04",
     {"frequency": "monthly", "byWeekday": ["TU", "WE", "TH"], "bySetPosition": [3], "count": 3},
     "1997-09-04", "1997-12-31"),
    ("the second-last weekday of the month", "1997-09-29",
     {"frequency": "monthly", "byWeekday": ["MO", "TU", "WE", "TH", "FR"], "bySetPosition": [-2]},
     "1997-09-29", "1998-06-30"),
    ("weekly on Tuesday and Sunday every other week, week starting Sunday", "1997-08-05",
     {"frequency": "weekly", "interval": 2, "count": 4, "byWeekday": ["TU", "SU"], "weekStart": 0},
     "1997-08-05", "1997-12-31"),
    ("the 15th and 30th, skipping February's 30th", "2007-01-15",
     {"frequency": "monthly", "byMonthDay": [15, 30], "count": 5}, "2007-01-15", "2007-12-31"),
    # Yearly rules whose parts narrow one another.
    ("February in week 30 never occurs", "2026-01-01",
     {"frequency": "yearly", "byMonth": [2], "byWeekNo": [30]}, "2026-01-01", "2060-12-31"),
    ("day 366 in January never occurs", "2026-01-01",
     {"frequency": "yearly", "byYearDay": [366], "byMonth": [1]}, "2026-01-01", "2060-12-31"),
    ("31 January on the first Monday never occurs", "2026-01-01",
     {"frequency": "yearly", "byMonth": [1], "byMonthDay": [31], "byWeekday": ["1MO"]},
     "2026-01-01", "2060-12-31"),
    ("day 75 when it is a Saturday", "2026-03-01",
     {"frequency": "yearly", "byYearDay": [75], "byWeekday": ["SA"]}, "2026-03-01", "2060-12-31"),
    ("day 60 when it is the 1st", "2020-01-01",
     {"frequency": "yearly", "byYearDay": [60], "byMonthDay": [1]}, "2020-01-01", "2040-12-31"),
    ("week 1 on the 1st to 3rd", "2026-01-01",
     {"frequency": "yearly", "byWeekNo": [1], "byMonthDay": [1, 2, 3]}, "2026-01-01", "2040-12-31"),
    ("the 10th Monday when it is the 5th", "2026-01-01",
     {"frequency": "yearly", "byWeekday": ["10MO"], "byMonthDay": [5, 6, 7]},
     "2026-01-01", "2060-12-31"),
    ("Saturday of week 53", "2026-12-01",
     {"frequency": "yearly", "byWeekNo": [53], "byWeekday": ["SA"]}, "2026-12-01", "2038-12-31"),
    ("Saturday of week 53 from New Year", "2027-01-01",
     {"frequency": "yearly", "byWeekNo": [53], "byWeekday": ["SA"]}, "2027-01-01", "2038-12-31"),
    ("Sunday of the last week", "2026-12-01",
     {"frequency": "yearly", "byWeekNo": [-1], "byWeekday": ["SU"]}, "2026-12-01", "2040-12-31"),
    ("the 53rd Thursday", "2026-01-01",
     {"frequency": "yearly", "byWeekday": ["53TH"]}, "2026-01-01", "2060-12-31"),
    ("the 53rd Monday from the end", "2026-01-01",
     {"frequency": "yearly", "byWeekday": ["-53MO"]}, "2026-01-01", "2060-12-31"),
    ("the 53rd Saturday", "2026-01-01",
     {"frequency": "yearly", "byWeekday": ["53SA"]}, "2026-01-01", "2060-12-31"),
]

WEEKDAY_CODES = ["SU", "MO", "TU", "WE", "TH", "FR", "SA"]


def weekday_entry(text):
    code = text[-2:]
    entry = {"day": WEEKDAY_CODES.index(code)}
    if len(text) > 2:
        entry["ordinal"] = int(text[:-2])
    return entry


def calendar_rule(rule):
    """The rule in the calendar's stored form: interval given, lists sorted, weekdays as objects."""
    result = {"frequency": rule["frequency"], "interval": rule.get("interval", 1)}
    for key in ("weekStart", "byMonthDay", "byMonth", "byYearDay", "byWeekNo", "bySetPosition"):
        if key in rule:
            result[key] = sorted(set(rule[key])) if isinstance(rule[key], list) else rule[key]
    if "byWeekday" in rule:
        entries = [weekday_entry(e) if isinstance(e, str) else e for e in rule["byWeekday"]]
        result["byWeekday"] = sorted(entries, key=lambda e: (e["day"], e.get("ordinal", 0)))
    for key in ("until", "count"):
        if key in rule:
            result[key] = rule[key]
    return result


def day(text):
    return datetime.strptime(text, "%Y-%m-%d")


def expand(dtstart, rule, window_from, window_to):
    """The days of the rule from window_from through window_to, as dateutil expands them."""
    last = day(window_to)
    if "until" in rule:
        last = min(last, day(rule["until"]))
    weekdays = None
    if "byWeekday" in rule:
        weekdays = [
            du.weekday((e["day"] + 6) % 7, e.get("ordinal")) for e in rule["byWeekday"]
        ]
    options = dict(
        dtstart=day(dtstart),
        interval=rule["interval"],
        wkst=(rule.get("weekStart", 1) + 6) % 7,
        count=rule.get("count"),
        bysetpos=rule.get("bySetPosition"),
        bymonth=rule.get("byMonth"),
        bymonthday=rule.get("byMonthDay"),
        byyearday=rule.get("byYearDay"),
        byweekno=rule.get("byWeekNo"),
        byweekday=weekdays,
    )
    # The window's end bounds the walk, so a rule that never occurs ends there too.
    occurrences = du.rrule(FREQUENCIES[rule["frequency"]], until=last, **options)
    start = day(window_from)
    return [o.strftime("%Y-%m-%d") for o in occurrences if o >= start]


def iso_week_fault(rule, days):
    """The first day whose ISO week is not among the rule's week numbers (Monday-start rules).

    dateutil counts last year's weeks with this year's length, so early January days can be
    given the wrong week (2039-01-01 lies in week 52 of 2038, dateutil puts it in week 53).
    """
    if "byWeekNo" not in rule or rule.get("weekStart", 1) != 1:
        return None
    for text in days:
        year, week, _ = day(text).date().isocalendar()
        weeks = date(year, 12, 28).isocalendar()[1]
        if not any(n == week or weeks + 1 + n == week for n in rule["byWeekNo"]):
            return text
    return None


def pick_some(rng, values, most):
    return sorted(rng.sample(values, rng.randint(1, most)))


def random_rule(rng):
    frequency = rng.choice(["daily", "weekly", "monthly", "monthly", "yearly", "yearly", "yearly"])
    rule = {"frequency": frequency, "interval": rng.choice([1, 1, 1, 2, 3, 5])}
    nonzero = lambda bound: [v for v in range(-bound, bound + 1) if v != 0]
    if rng.random() < 0.2:
        rule["weekStart"] = rng.randrange(7)
    if rng.random() < 0.35:
        rule["byMonth"] = pick_some(rng, list(range(1, 13)), 3)
    if frequency != "weekly" and rng.random() < 0.35:
        rule["byMonthDay"] = pick_some(rng, nonzero(31), 3)
    if frequency == "yearly" and rng.random() < 0.3:
        rule["byYearDay"] = pick_some(rng, nonzero(366), 3)
    if frequency == "yearly" and rng.random() < 0.3:
        rule["byWeekNo"] = pick_some(rng, nonzero(53), 2)
    if rng.random() < 0.5:
        days = pick_some(rng, list(range(7)), 3)
        # dateutil fails on an ordinal past the fifth within a month.
        in_month = frequency == "monthly" or "byMonth" in rule
        ordinal_bound = None if frequency in ("daily", "weekly") else 5 if in_month else 53
        if ordinal_bound and "byWeekNo" not in rule and rng.random() < 0.5:
            rule["byWeekday"] = [{"day": d, "ordinal": rng.choice(nonzero(ordinal_bound))} for d in days]
        else:
            rule["byWeekday"] = [{"day": d} for d in days]
    has_list = any(k in rule for k in ("byWeekday", "byMonthDay", "byMonth", "byYearDay", "byWeekNo"))
    # Set positions only where a period holds several days: dateutil walks a daily or weekly
    # rule whose positions never match up to the year 9999.
    if frequency in ("monthly", "yearly") and has_list and rng.random() < 0.3:
        rule["bySetPosition"] = pick_some(rng, nonzero(6), 2)
    end = rng.random()
    if end < 0.25:
        rule["count"] = rng.randint(1, 40)
    return rule


def random_case(rng, index):
    rule = random_rule(rng)
    start = date(2000, 1, 1) + timedelta(days=rng.randrange(40 * 365))
    span = WINDOW_DAYS[rule["frequency"]]
    window_from = start + timedelta(days=rng.randrange(span))
    window_to = window_from + timedelta(days=span)
    if "count" not in rule and rng.random() < 0.2:
        rule["until"] = (window_from + timedelta(days=rng.randrange(span))).isoformat()
    return (f"random rule {index}", start.isoformat(), rule, window_from.isoformat(), window_to.isoformat())


def main():
    rng = random.Random(SEED)
    cases = NAMED + [random_case(rng, index) for index in range(1, RANDOM_RULES + 1)]
    fixture = []
    for name, dtstart, rule, window_from, window_to in cases:
        rule = calendar_rule(rule)
        days = expand(dtstart, rule, window_from, window_to)
        fault = iso_week_fault(rule, days)
        if fault:
            print(f"left out {name}: dateutil gives {fault}, which is not in its weeks")
            continue
        fixture.append({
            "name": name,
            "dtstart": dtstart,
            "rule": rule,
            "from": window_from,
            "to": window_to,
            "days": days,
        })
    OUTPUT.parent.mkdir(parents=True, exist_ok=True)
    lines = ",\n".join("  " + json.dumps(case, separators=(",", ":")) for case in fixture)
    OUTPUT.write_text("[\n" + lines + "\n]\n")
    print(f"{len(fixture)} rules written to {OUTPUT}")


if __name__ == "__main__":
    main()
