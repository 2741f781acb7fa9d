# PivotPandasPeer.py ROWS: the pivot benchmark's pandas peer. Makes the same
# rows as bench_pivot_build (untimed), then for every "run" line on stdin
# times pivot_table with margins and answers "<ms> <grand total amount>".
import sys
import time

import numpy as np
import pandas as pd

rows = int(sys.argv[1])
g = np.arange(1, rows + 1, dtype=np.int64)
frame = pd.DataFrame({
    "region": pd.Series(["R%02d" % r for r in range(40)]).iloc[g % 40].to_numpy(),
    "item": pd.Series(["I%03d" % i for i in range(250)]).iloc[(g * 7) % 250].to_numpy(),
    "month": (g * 13) % 12 + 1,
    "qty": g % 100,
    "amount": (g % 1000) / 4.0,
})
print("ready", flush=True)
for line in sys.stdin:
    if line.strip() != "run":
        break
    start = time.perf_counter()
    table = pd.pivot_table(frame, index=["region", "item"], columns="month", values=["amount", "qty"],
                           aggfunc={"amount": "sum", "qty": "count"}, margins=True)
    ms = (time.perf_counter() - start) * 1000
    print("%.3f %.2f" % (ms, table[("amount", "All")][("All", "")]), flush=True)
