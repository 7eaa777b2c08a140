#!/usr/bin/env python3
"""Writes the block editor's description files from the exchange-format schemas.

    tools/namesgen/gen_names.py            (from the repository's top folder)

IN4XMLSchemaD.names (land-management files) mirrors the official schema tools/namesgen/UAXML.xsd;
IN4XMLSchema.names (valuation files) mirrors the program's schema resources/IN4XMLSchema.xsd, which adds the
valuation block. Descriptions ("rus") are the official xsd:documentation texts; the valuation block's own
elements take theirs from tools/namesgen/valuation.tsv (path<TAB>text); tools/namesgen/extras.tsv adds the
few elements the program's template holds beyond the schemas. "require" comes from minOccurs,
"tip" from the element's type (dates, numbers, and the code lists the reference database holds), "empty"
marks lists of plain values (point numbers and the like) that are not opened when the tree is built.

A new schema version: copy it over UAXML.xsd (and update IN4XMLSchema.xsd), run this script, commit the two
files in resources/. With --check nothing is written: the script fails when the files in resources/ differ
from what it would write (the test suite runs it so).
"""
import argparse
import difflib
import os
import sys
import tempfile
import xml.etree.ElementTree as ET
from xml.sax.saxutils import quoteattr

XS = '{http://www.w3.org/2001/XMLSchema}'
ROOT = 'UkrainianCadastralExchangeFile'
DATE_TYPE = 'Дата гггг-мм-дд'
REFERENCE = 'Довідник: '

# Code lists of the schema that a table of the reference database holds: by type name, then by element name.
TYPE_TABLES = {
    'Category': 'категорія_земель',
    'OwnershipInfoCode': 'форми_власності',
    'PropertyAcquisitionJustificationDocument': 'підстави_набуття_права',
    'StateActType': 'типи_державних_актів',
    'DocumentationType': 'техдокументація',
    'DocumentList': 'документи_формування_обмінного',
    'DocumentListEnumeration': 'документи_формування_обмінного',
}
ELEMENT_TABLES = {
    ('CategoryPurposeInfo', 'Purpose'): 'цільове_використання',
    ('LandParcelInfo', 'LandCode'): 'угіддя',
    ('NormativValuation', 'Category'): 'категорія_земель',
    ('NormativValuation', 'Purpose'): 'цільове_використання',
}
SIMPLE_TIPS = {
    'date': DATE_TYPE,
    'double': 'Число',
    'decimal': 'Число',
    'float': 'Число',
    'int': 'Ціле число',
    'integer': 'Ціле число',
    'boolean': 'Логічне (true або false)',
    'duration': 'Тривалість (PnYnMnD)',
    'string': 'Текст',
}


class Decl:
    def __init__(self, name):
        self.name = name
        self.doc = ''
        self.require = True
        self.tip = ''
        self.children = []  # Decl, in order; the first of a name wins
        self.plain_list = False
        self.repeated = False


class Schema:
    def __init__(self, path):
        self.root = ET.parse(path).getroot()
        self.elements = {e.get('name'): e for e in self.root.findall(XS + 'element')}
        self.complex = {e.get('name'): e for e in self.root.findall(XS + 'complexType')}
        self.simple = {e.get('name'): e for e in self.root.findall(XS + 'simpleType')}

    @staticmethod
    def doc_of(node):
        if node is None:
            return ''
        d = node.find(XS + 'annotation/' + XS + 'documentation')
        return ' '.join((d.text or '').split()) if d is not None else ''

    def simple_tip(self, type_name, parent, name, depth=0):
        if (parent, name) in ELEMENT_TABLES:
            return REFERENCE + ELEMENT_TABLES[(parent, name)]
        if not type_name:
            return SIMPLE_TIPS['string']
        if type_name in TYPE_TABLES:
            return REFERENCE + TYPE_TABLES[type_name]
        if type_name.startswith('xsd:'):
            return SIMPLE_TIPS.get(type_name[4:], 'Текст')
        st = self.simple.get(type_name)
        if st is not None and depth < 8:
            r = st.find(XS + 'restriction')
            if r is not None and r.get('base'):
                return self.simple_tip(r.get('base'), parent, name, depth + 1)
        return SIMPLE_TIPS['string']

    def build(self, el, parent_name, in_choice=False, stack=()):
        """A Decl for an xsd:element (local or global through ref)."""
        ref = el.get('ref')
        target = self.elements[ref] if ref else el
        name = target.get('name')
        d = Decl(name)
        d.require = (el.get('minOccurs', '1') != '0') and not in_choice
        d.doc = self.doc_of(el) or self.doc_of(target)
        type_name = target.get('type')
        inline = target.find(XS + 'complexType')
        ctype = inline if inline is not None else self.complex.get(type_name)
        if ctype is not None and id(ctype) in stack:  # no recursive types today; stop rather than loop
            return d
        if ctype is None:
            if target.get('fixed') == '':
                d.tip = 'Без значення'
            else:
                d.tip = self.simple_tip(type_name, parent_name, name)
            return d
        if not d.doc:
            d.doc = self.doc_of(ctype)
        self.content(ctype, d, False, stack + (id(ctype),))
        kids = d.children
        d.plain_list = len(kids) == 1 and kids[0].tip != '' and kids[0].repeated
        return d

    def content(self, node, decl, in_choice, stack):
        for c in node:
            tag = c.tag.replace(XS, '')
            if tag == 'element':
                child = self.build(c, decl.name, in_choice, stack)
                child.repeated = c.get('maxOccurs', '1') not in ('0', '1')
                if all(k.name != child.name for k in decl.children):
                    decl.children.append(child)
            elif tag in ('sequence', 'all'):
                self.content(c, decl, in_choice or c.get('minOccurs') == '0', stack)
            elif tag == 'choice':
                self.content(c, decl, True, stack)
            elif tag in ('complexContent', 'simpleContent'):
                for ext in c:
                    base = self.complex.get(ext.get('base'))
                    if base is not None:
                        self.content(base, decl, in_choice, stack)
                    self.content(ext, decl, in_choice, stack)

    def tree(self):
        return self.build(self.elements[ROOT], '')


def read_valuation_texts(path):
    texts = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            key, _, text = line.partition('\t')
            texts[key.strip()] = text.strip()
    return texts


def apply_texts(decl, official, texts, path=()):
    """Descriptions: the official schema's text at the same path, else the hand-written one."""
    here = path + (decl.name,)
    key = '\\'.join(here[1:])
    if official is not None and official.doc:
        decl.doc = official.doc
    elif key in texts:
        decl.doc = texts[key]
    for c in decl.children:
        o = None
        if official is not None:
            o = next((k for k in official.children if k.name == c.name), None)
        apply_texts(c, o, texts, here)


def add_extras(tree, path):
    """Elements the program's template holds beyond the schema (path<TAB>description<TAB>type text)."""
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            key, rus, tip = (line.split('\t') + ['', ''])[:3]
            at = tree
            names = key.split('\\')
            for n in names[:-1]:
                at = next((k for k in at.children if k.name == n), None)
                if at is None:
                    break
            if at is None or any(k.name == names[-1] for k in at.children):
                continue
            d = Decl(names[-1])
            d.require = False
            d.doc = rus.strip()
            d.tip = tip.strip()
            at.children.append(d)


def write(decl, out, depth=0):
    attrs = ''
    if decl.doc:
        attrs += ' rus=' + quoteattr(decl.doc)
    if decl.tip:
        attrs += ' tip=' + quoteattr(decl.tip)
    if decl.require:
        attrs += ' require="true"'
    if decl.plain_list:
        attrs += ' empty="true"'
    pad = '\t' * depth
    if decl.children:
        out.append(f'{pad}<{decl.name}{attrs}>')
        for c in decl.children:
            write(c, out, depth + 1)
        out.append(f'{pad}</{decl.name}>')
    else:
        out.append(f'{pad}<{decl.name}{attrs}/>')


def missing_texts(decl, path=()):
    here = path + (decl.name,)
    if not decl.doc:
        yield '\\'.join(here[1:])
    for c in decl.children:
        yield from missing_texts(c, here)


def save(decl, path):
    lines = ['<?xml version="1.0" encoding="UTF-8"?>']
    write(decl, lines)
    tmp = path + '.tmp'
    with open(tmp, 'w', encoding='utf-8', newline='\r\n') as f:
        f.write('\n'.join(lines) + '\n')
    os.replace(tmp, path)


NAMES_FILES = ('IN4XMLSchemaD.names', 'IN4XMLSchema.names')


def generate(a, out):
    official = Schema(a.official).tree()
    land = Schema(a.official).tree()
    add_extras(land, a.extras)
    save(land, os.path.join(out, 'IN4XMLSchemaD.names'))

    valuation = Schema(a.schema).tree()
    apply_texts(valuation, official, read_valuation_texts(a.texts))
    add_extras(valuation, a.extras)
    save(valuation, os.path.join(out, 'IN4XMLSchema.names'))
    return list(missing_texts(valuation))


def check(a):
    """0 when the shipped files are byte for byte what the generator writes; else the differences, 1."""
    stale = []
    with tempfile.TemporaryDirectory() as tmp:
        generate(a, tmp)
        for name in NAMES_FILES:
            with open(os.path.join(tmp, name), 'rb') as f:
                want = f.read()
            shipped = os.path.join(a.out, name)
            try:
                with open(shipped, 'rb') as f:
                    have = f.read()
            except OSError as e:
                print(f'{shipped}: не прочитано ({e.strerror})', file=sys.stderr)
                stale.append(name)
                continue
            if have == want:
                continue
            stale.append(name)
            diff = difflib.unified_diff(have.decode('utf-8', 'replace').splitlines(),
                                        want.decode('utf-8', 'replace').splitlines(),
                                        shipped, 'gen_names.py', lineterm='', n=0)
            for i, line in enumerate(diff):
                if i == 40:
                    print('...', file=sys.stderr)
                    break
                print(line, file=sys.stderr)
    if stale:
        print('Застарілі файли описів: ' + ', '.join(stale) +
              '. Запустіть tools/namesgen/gen_names.py і додайте змінені файли.', file=sys.stderr)
        return 1
    return 0


def main():
    top = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    here = os.path.join(top, 'tools', 'namesgen')
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('--official', default=os.path.join(here, 'UAXML.xsd'))
    ap.add_argument('--schema', default=os.path.join(top, 'resources', 'IN4XMLSchema.xsd'))
    ap.add_argument('--texts', default=os.path.join(here, 'valuation.tsv'))
    ap.add_argument('--extras', default=os.path.join(here, 'extras.tsv'))
    ap.add_argument('--out', default=os.path.join(top, 'resources'))
    ap.add_argument('--check', action='store_true',
                    help='write nothing; fail when the files in --out differ from the generated ones')
    a = ap.parse_args()

    if a.check:
        sys.exit(check(a))
    missing = generate(a, a.out)
    if missing:
        print('без опису: ' + ', '.join(missing), file=sys.stderr)


if __name__ == '__main__':
    main()
