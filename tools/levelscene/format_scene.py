#!/usr/bin/env python3
"""Rewrites a scene file in the house layout: one object per block, short lists and small objects
on one line, so that a layout change is a small diff.

    python3 tools/levelscene/format_scene.py FILE.scene.json
"""
import json,re,sys
p=sys.argv[1]
j=json.load(open(p))
s=json.dumps(j, ensure_ascii=False, indent=1)
s=re.sub(r'\[\s+([^\[\]{}]*?)\s+\]', lambda m: '['+re.sub(r'\s*\n\s*',' ',m.group(1))+']', s)
def flat(m):
    inner=re.sub(r'\s*\n\s*',' ',m.group(1))
    return '{'+inner+'}' if len(inner)<150 else m.group(0)
for _ in range(3):
    s=re.sub(r'\{\s+([^\[\]{}]*?)\s+\}', flat, s)
open(p,'w').write(s+"\n")
