Ada Lovelace
Analytical Engines Ltd.
12 Difference Row, London
