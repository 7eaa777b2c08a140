#!/usr/bin/env python3
"""Writes resources/MAPINFOW.PRJ, the projection catalogue the map uses to name the
coordinate systems of tables. Every entry is derived from PROJ's EPSG database
(projinfo) or from the program's own SK-63 plane, and turned into the catalogue's
numeric form by GDAL (gdalsrsinfo -o mapinfo), so that a table GDAL writes in a
system is named by exactly that entry.

Usage: tools/make_projection_catalogue.py [output]   (needs proj-bin and gdal-bin)
"""
import re
import subprocess
import sys

UNITS = {"mi": 0, "km": 1, "in": 2, "ft": 3, "yd": 4, "mm": 5, "cm": 6, "m": 7,
         "survey ft": 8, "nmi": 9, "li": 30, "ch": 31, "rd": 32}


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def proj_of_epsg(code):
    return run("projinfo", f"EPSG:{code}", "-o", "PROJ", "-q").strip().replace(" +type=crs", "")


def catalogue_params(srs):
    clause = run("gdalsrsinfo", "-o", "mapinfo", srs).strip().strip("'")
    m = re.match(r"Earth Projection (.*)$", clause)
    if not m:
        raise SystemExit(f"no MapInfo form for {srs}: {clause}")
    parts = [p.strip() for p in m.group(1).split(",")]
    out = []
    for p in parts:
        if p.startswith('"'):
            out.append(str(UNITS[p.strip('"')]))
        else:
            out.append(p)
    return ", ".join(out)


def sk63(zone, dx=-10, dy=-92, dz=-76.3, wx=-0.22, wy=-0.4, wz=-0.9, ms=0):
    # The program's SK-63 plane: Gauss-Krüger on the Krassovsky ellipsoid with the zone's
    # central meridian and false origin; PROJ's rotations turn the other way round.
    return (f"+proj=tmerc +lat_0=0 +lon_0={3 * zone + 20.5:g} +k=1 +x_0={zone * 1000000 + 300057} "
            f"+y_0=-9209.69 +ellps=krass +towgs84={dx:g},{dy:g},{dz:g},{-wx:g},{-wy:g},{-wz:g},{ms:g} "
            f"+units=m +no_defs")


# UCS-2000 to WGS-84 (EPSG:5840, the published shift of the national datum).
UCS2000_TOWGS84 = "+towgs84=25,-141,-78.5,0,0.35,-0.736,0"


def main():
    out_path = sys.argv[1] if len(sys.argv) > 1 else "resources/MAPINFOW.PRJ"
    lines = ['"--- Неземні системи ---"', '"Неземна (метри)", 0, 7']
    lines.append('"--- Довгота / Широта ---"')
    lines.append(f'"Довгота / Широта (WGS 84)", {catalogue_params("EPSG:4326")}')
    lines.append(f'"Довгота / Широта (Pulkovo 1942)", {catalogue_params("EPSG:4284")}')
    lines.append('"--- СК-63 ---"')
    for zone in range(1, 8):
        lines.append(f'"СК-63 зона {zone}", {catalogue_params(sk63(zone))}')
    lines.append('"--- Pulkovo 1942 / Gauss-Kruger ---"')
    for code, zone in ((28404, 4), (28405, 5), (28406, 6), (28407, 7)):
        # The EPSG code itself keeps the Pulkovo 1942 datum by its catalogue number.
        lines.append(f'"Pulkovo 1942 / Gauss-Kruger зона {zone}", {catalogue_params(f"EPSG:{code}")}')
    lines.append('"--- УСК-2000 / Gauss-Kruger ---"')
    for code, zone in ((5562, 4), (5563, 5), (5564, 6), (5565, 7)):
        proj = proj_of_epsg(code) + " " + UCS2000_TOWGS84
        lines.append(f'"УСК-2000 / Gauss-Kruger зона {zone}", {catalogue_params(proj)}')
    for code, cm in ((6381, 21), (6382, 24), (6383, 27), (6384, 30), (6385, 33), (6386, 36), (6387, 39)):
        proj = proj_of_epsg(code) + " " + UCS2000_TOWGS84
        lines.append(f'"УСК-2000 / 3-degree Gauss-Kruger CM {cm}E", {catalogue_params(proj)}')
    lines.append('"--- WGS 84 / UTM ---"')
    for zone in range(34, 38):
        lines.append(f'"WGS 84 / UTM зона {zone}N", {catalogue_params(f"EPSG:{32600 + zone}")}')
    with open(out_path, "w", encoding="cp1251", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
