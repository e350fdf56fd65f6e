#!/usr/bin/env python3
"""Turns the guide for translators (Markdown) into one HTML page with its own stylesheet.

    guide_html.py SOURCE.md TARGET.html

The pictures stay beside the page (obrazky/); the test run's screenshots fill that folder.
"""
import sys

import markdown

STYLE = """
body { font-family: "DejaVu Sans", "Liberation Sans", sans-serif; line-height: 1.5;
       max-width: 46em; margin: 2em auto; padding: 0 1em; color: #222; }
h1, h2, h3 { line-height: 1.2; }
h2 { border-bottom: 1px solid #ccc; padding-bottom: .2em; margin-top: 2em; }
code, pre { font-family: "DejaVu Sans Mono", monospace; background: #f4f4f4; }
pre { padding: .6em; overflow-x: auto; }
img { max-width: 100%; border: 1px solid #ccc; display: block; margin: 1em 0; }
.toc { background: #f8f8f8; padding: .5em 1em; }
"""


def main(source, target):
    with open(source, encoding="utf-8") as f:
        text = f.read()
    body = markdown.markdown(text, extensions=["extra", "toc", "sane_lists"],
                             output_format="html")
    page = (
        '<!DOCTYPE html>\n<html lang="cs">\n<head>\n<meta charset="utf-8">\n'
        '<meta name="viewport" content="width=device-width, initial-scale=1">\n'
        "<title>Trelvana – návod pro překladatele</title>\n"
        f"<style>{STYLE}</style>\n</head>\n<body>\n{body}\n</body>\n</html>\n"
    )
    with open(target, "w", encoding="utf-8") as f:
        f.write(page)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: guide_html.py SOURCE.md TARGET.html")
    main(sys.argv[1], sys.argv[2])
