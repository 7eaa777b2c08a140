#!/usr/bin/python3
"""Builds the user manual PDF from manual.md: Markdown to HTML, then LibreOffice headless to PDF.

    build_manual.py SOURCE.md OUTPUT.pdf

Images are referenced relative to the Markdown file. LibreOffice runs with a private profile in a
temporary folder; the PDF is written under a temporary name and renamed when complete.
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

import re
import struct

import markdown

STYLE = """
body { font-family: 'DejaVu Sans', sans-serif; font-size: 10.5pt; line-height: 1.35; }
h1 { font-size: 20pt; color: #1b5e20; }
h2 { font-size: 15pt; color: #1b5e20; margin-top: 18pt; }
h3 { font-size: 12pt; }
table { border-collapse: collapse; }
td, th { border: 1px solid #999; padding: 3px 6px; vertical-align: top; }
th { background: #e8f5e9; }
code, pre { font-family: 'DejaVu Sans Mono', monospace; font-size: 9pt; }
img { max-width: 16cm; }
"""


MAX_WIDTH = 620  # pixels at 96 dpi: the width of the text on an A4 page


def png_size(path: pathlib.Path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", head[16:24])


def size_images(body: str, folder: pathlib.Path) -> str:
    """LibreOffice ignores CSS sizes of images: give each one its width and height, scaled to the page."""
    def sized(match):
        tag, src = match.group(0), match.group(1)
        size = png_size(folder / src)
        if not size:
            return tag
        w, h = size
        if w > MAX_WIDTH:
            w, h = MAX_WIDTH, round(h * MAX_WIDTH / w)
        return tag[:-1].rstrip("/").rstrip() + f' width="{w}" height="{h}">'
    return re.sub(r'<img [^>]*src="([^"]+)"[^>]*>', sized, body)


def main() -> int:
    source = pathlib.Path(sys.argv[1]).resolve()
    output = pathlib.Path(sys.argv[2]).resolve()
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if not soffice:
        print("LibreOffice is not installed: the manual cannot be built", file=sys.stderr)
        return 2
    body = markdown.markdown(source.read_text(encoding="utf-8"), extensions=["tables"])
    body = size_images(body, source.parent)
    with tempfile.TemporaryDirectory() as tmp:
        tmpdir = pathlib.Path(tmp)
        # Images relative to the source; LibreOffice embeds them into the PDF.
        html = tmpdir / "manual.html"
        html.write_text(
            "<!DOCTYPE html><html lang='uk'><head><meta charset='utf-8'>"
            f"<base href='{source.parent.as_uri()}/'><title>Земляр</title><style>{STYLE}</style></head>"
            f"<body>{body}</body></html>",
            encoding="utf-8",
        )
        profile = tmpdir / "profile"
        result = subprocess.run(
            [soffice, f"-env:UserInstallation={profile.as_uri()}", "--headless", "--norestore",
             "--infilter=HTML (StarWriter)", "--convert-to", "pdf:writer_pdf_Export", "--outdir",
             str(tmpdir), str(html)],
            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300, check=False,
            env={**os.environ, "HOME": str(tmpdir)},
        )
        pdf = tmpdir / "manual.pdf"
        if result.returncode != 0 or not pdf.is_file():
            print(result.stdout.decode(errors="replace"), file=sys.stderr)
            return 1
        partial = output.with_name(output.name + ".part")
        shutil.copyfile(pdf, partial)
        os.replace(partial, output)
    return 0


if __name__ == "__main__":
    sys.exit(main())
