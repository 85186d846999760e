# python3 html_text.py <html file> <text file> <boards file>: reads an HTML document (which must
# be ASCII) with Python's html.parser and writes the text it holds, references resolved, as
# UTF-8, and each table of images as one line: the ALT texts of its cells separated by commas,
# then ";" and the heading that follows the table.
import sys
from html.parser import HTMLParser


class Reader(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.text = []
        self.boards = []
        self.cells = None
        self.in_heading = False

    def handle_starttag(self, tag, attrs):
        if tag == "table":
            self.cells = []
        elif tag == "img" and self.cells is not None:
            self.cells.append(dict(attrs).get("alt", ""))
        elif tag == "h2":
            self.in_heading = True

    def handle_endtag(self, tag):
        if tag == "table" and self.cells is not None:
            self.boards.append([",".join(self.cells), ""])
            self.cells = None
        elif tag == "h2":
            self.in_heading = False

    def handle_data(self, data):
        self.text.append(data)
        if self.in_heading and self.boards:
            self.boards[-1][1] += data


def main():
    html, text_path, boards_path = sys.argv[1:4]
    with open(html, encoding="ascii") as source:
        reader = Reader()
        reader.feed(source.read())
        reader.close()
    with open(text_path, "w", encoding="utf-8") as text:
        text.write("".join(reader.text))
    with open(boards_path, "w", encoding="utf-8") as boards:
        for cells, heading in reader.boards:
            boards.write(cells + ";" + heading + "\n")


main()
