"""The user guide's Markdown, read into pages, and written out as HTML pages or as plain text.

Only what the guide uses is understood: headings (#, ##, ###), paragraphs, numbered and bulleted lists
with indented continuation lines, tables, `code`, **bold**, [links](target) and one marker, a line
"<!-- help N -->" under a heading, which gives that heading's page the help context N. Each ## and ###
heading starts a page; the text before the first ## is the start page."""
import html
import re
import textwrap

MARKER = re.compile(r"^<!--\s*help\s+(\d+)\s*-->$")
HEADING = re.compile(r"^(#{1,3})\s+(.*)$")
ITEM = re.compile(r"^(\d+\.|-)\s+(.*)$")


class Page:
    def __init__(self, level, title):
        self.level = level  # 1 start page, 2 section, 3 subsection
        self.title = title
        self.contexts = []
        self.blocks = []  # ("p", text) | ("list", ordered, [text]) | ("table", [cells], [[cells]])
        self.file = "index.html" if level == 1 else slug(title) + ".html"


FOLDED = {"\u00e4": "ae", "\u00f6": "oe", "\u00fc": "ue", "\u00df": "ss"}


def slug(title):
    """The page's file name and anchor: "Eine Datei zur\u00fcckholen" gives "eine-datei-zurueckholen"."""
    folded = "".join(FOLDED.get(c, c) for c in title.lower())
    return "-".join(re.findall(r"[a-z0-9]+", folded))


def read(text):
    """The guide's pages in reading order."""
    pages = []
    lines = text.splitlines()
    i = 0
    paragraph = []

    def flush():
        if paragraph:
            pages[-1].blocks.append(("p", " ".join(paragraph)))
            paragraph.clear()

    while i < len(lines):
        line = lines[i].rstrip()
        stripped = line.strip()
        heading = HEADING.match(line)
        if heading:
            flush()
            pages.append(Page(len(heading.group(1)), heading.group(2).strip()))
        elif MARKER.match(stripped):
            flush()
            pages[-1].contexts.append(int(MARKER.match(stripped).group(1)))
        elif not stripped:
            flush()
        elif stripped.startswith("|"):
            flush()
            rows = []
            while i < len(lines) and lines[i].strip().startswith("|"):
                rows.append([c.strip() for c in lines[i].strip().strip("|").split("|")])
                i += 1
            body = [r for r in rows[1:] if not all(set(c) <= set("-: ") for c in r)]
            pages[-1].blocks.append(("table", rows[0], body))
            continue
        elif ITEM.match(line):
            flush()
            ordered = ITEM.match(line).group(1) != "-"
            items = []
            while i < len(lines):
                current = lines[i].rstrip()
                match = ITEM.match(current)
                if match and (match.group(1) != "-") == ordered:
                    items.append(match.group(2).strip())
                elif current.startswith("  ") and current.strip() and items:
                    items[-1] += " " + current.strip()
                else:
                    break
                i += 1
            pages[-1].blocks.append(("list", ordered, items))
            continue
        else:
            paragraph.append(stripped)
        i += 1
    flush()
    if not pages or pages[0].level != 1:
        raise ValueError("the guide must begin with its title")
    return pages


# --- inline markup ------------------------------------------------------------------------------

INLINE = re.compile(r"`([^`]+)`|\*\*([^*]+)\*\*|\[([^\]]+)\]\(([^)]+)\)")


def inline_html(text, anchors):
    out = []
    pos = 0
    for m in INLINE.finditer(text):
        out.append(_escape(text[pos:m.start()]))
        if m.group(1) is not None:
            out.append("<code>%s</code>" % _escape(m.group(1)))
        elif m.group(2) is not None:
            out.append("<b>%s</b>" % _escape(m.group(2)))
        else:
            target = m.group(4)
            if target.startswith("#"):
                if target[1:] not in anchors:
                    raise ValueError("the link %s names no heading of the guide" % target)
                target = anchors[target[1:]]
            out.append('<a href="%s">%s</a>' % (_escape(target), _escape(m.group(3))))
        pos = m.end()
    out.append(_escape(text[pos:]))
    return "".join(out)


NBSP = "\u00a0"


def inline_text(text):
    """TEXT without markup; spaces inside code are NBSP until the lines are made, so that a path
    such as C:\Program Files is never broken."""

    def plain(m):
        if m.group(1) is not None:
            return m.group(1).replace(" ", NBSP)
        if m.group(2) is not None:
            return m.group(2)
        if m.group(4).startswith("#"):
            return m.group(3)
        return "%s (%s)" % (m.group(3), m.group(4))

    return INLINE.sub(plain, text)


def _escape(text):
    # Plain ASCII with character references: the pages read the same under every code page.
    return html.escape(text, quote=True).encode("ascii", "xmlcharrefreplace").decode("ascii")


# --- HTML pages ----------------------------------------------------------------------------------

STYLE = ("body{font-family:Verdana,Arial,sans-serif;font-size:10pt;margin:12px}"
         "h1{font-size:14pt}h2{font-size:12pt}table{border-collapse:collapse}"
         "th,td{border:1px solid #999;padding:3px 6px;text-align:left;vertical-align:top}"
         "code{font-family:'Courier New',monospace}")


def html_pages(pages):
    """{file name: HTML text} of every page."""
    anchors = {slug(p.title): p.file for p in pages}
    out = {}
    for index, page in enumerate(pages):
        parts = ["<!DOCTYPE html>", "<html><head>",
                 '<meta http-equiv="Content-Type" content="text/html; charset=us-ascii">',
                 "<title>%s</title>" % _escape(page.title), "<style>%s</style>" % STYLE, "</head><body>",
                 "<h1>%s</h1>" % _escape(page.title)]
        for block in page.blocks:
            if block[0] == "p":
                parts.append("<p>%s</p>" % inline_html(block[1], anchors))
            elif block[0] == "list":
                tag = "ol" if block[1] else "ul"
                items = "".join("<li>%s</li>" % inline_html(t, anchors) for t in block[2])
                parts.append("<%s>%s</%s>" % (tag, items, tag))
            else:
                head = "".join("<th>%s</th>" % inline_html(c, anchors) for c in block[1])
                rows = "".join("<tr>%s</tr>" % "".join("<td>%s</td>" % inline_html(c, anchors) for c in r)
                               for r in block[2])
                parts.append("<table><tr>%s</tr>%s</table>" % (head, rows))
        below = _children(pages, index)
        if below:
            parts.append("<ul>%s</ul>" % "".join('<li><a href="%s">%s</a></li>' % (p.file, _escape(p.title))
                                                  for p in below))
        parts.append("</body></html>")
        out[page.file] = "\n".join(parts) + "\n"
    return out


def _children(pages, index):
    """The pages one level below pages[index], up to the next page of its own level or above."""
    level = pages[index].level
    out = []
    for page in pages[index + 1:]:
        if page.level <= level:
            break
        if page.level == level + 1:
            out.append(page)
    return out


def contents(pages):
    """The table of contents (a sitemap file) with the start page first and the sections nested. Its
    titles keep their own characters (the file is written in the help file's code page): the viewer
    shows a sitemap's values as they are."""
    def item(page):
        return ('<li><object type="text/sitemap"><param name="Name" value="%s">'
                '<param name="Local" value="%s"></object>' % (html.escape(page.title, quote=True), page.file))

    parts = ["<html><body>", "<ul>", item(pages[0])]
    level = 2
    for page in pages[1:]:
        while level < page.level:
            parts.append("<ul>")
            level += 1
        while level > page.level:
            parts.append("</ul>")
            level -= 1
        parts.append(item(page))
    parts += ["</ul>"] * (level - 1) + ["</body></html>"]
    return "\n".join(parts) + "\n"


# --- plain text ----------------------------------------------------------------------------------

WIDTH = 78
UNDERLINE = {1: "=", 2: "=", 3: "-"}


def plain_text(pages):
    """The whole guide as plain text lines of at most WIDTH characters (longer only for long words)."""
    out = []
    for page in pages:
        if out:
            out.append("")
        if page.level == 2:
            out.append("")
        title = inline_text(page.title)
        out += [title.upper() if page.level == 1 else title, UNDERLINE[page.level] * len(title), ""]
        for block in page.blocks:
            if block[0] == "p":
                out += _wrap(inline_text(block[1]), "", "")
            elif block[0] == "list":
                for n, item in enumerate(block[2], 1):
                    mark = "%d. " % n if block[1] else "- "
                    out += _wrap(inline_text(item), "  " + mark, "  " + " " * len(mark))
            else:
                out += _table(block[1], block[2])
            out.append("")
        while out and out[-1] == "":
            out.pop()
    return [line.replace(NBSP, " ") for line in out] + [""]


def _wrap(text, first, rest):
    return textwrap.wrap(text, WIDTH, initial_indent=first, subsequent_indent=rest, break_long_words=False,
                         break_on_hyphens=False) or [first.rstrip()]


def _table(head, rows):
    """Columns side by side; the last column wraps in the room the others leave."""
    table = [[inline_text(c) for c in head]] + [[inline_text(c) for c in r] for r in rows]
    widths = [max(len(r[c]) for r in table) for c in range(len(head) - 1)]
    left = sum(w + 2 for w in widths)
    room = max(WIDTH - left - 2, 20)
    out = []
    for n, row in enumerate(table):
        lead = "  " + "".join(cell.ljust(w + 2) for cell, w in zip(row, widths))
        wrapped = textwrap.wrap(row[-1], room, break_long_words=False) or [""]
        out.append((lead + wrapped[0]).rstrip())
        out += [(" " * len(lead) + more).rstrip() for more in wrapped[1:]]
        if n == 0:
            out.append("  " + "".join("-" * w + "  " for w in widths) + "-" * min(room, max(len(r[-1]) for r in table)))
    return out
