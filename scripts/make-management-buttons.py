#!/usr/bin/env python3
"""Writes the management main window's picture buttons (data/pic/btn_m_*.svg and their _hover pictures)."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
PIC = os.path.join(HERE, "..", "data", "pic")

# Pictograms drawn in a 40x40 box at (40, 12).
ICONS = {
    "unit": '<path d="M44 50 v-26 l16 -10 l16 10 v26 z" fill="#ffffff" stroke="#1d4e89" stroke-width="3"/>'
            '<path d="M52 50 v-12 h16 v12" fill="none" stroke="#2e6bb0" stroke-width="3"/>',
    "text": '<rect x="46" y="12" width="30" height="38" rx="3" fill="#ffffff" stroke="#1d4e89" stroke-width="3"/>'
            '<path d="M52 22 h18 M52 30 h18 M52 38 h12" stroke="#2e6bb0" stroke-width="3" stroke-linecap="round"/>',
    "rescue": '<rect x="44" y="14" width="32" height="36" rx="3" fill="#ffffff" stroke="#1d4e89" stroke-width="3"/>'
              '<path d="M60 20 v24 M48 32 h24" stroke="#c0392b" stroke-width="6" stroke-linecap="round"/>',
    "protect": '<path d="M60 12 l18 7 v12 c0 11 -8 17 -18 20 c-10 -3 -18 -9 -18 -20 v-12 z" fill="#ffffff" '
               'stroke="#1d4e89" stroke-width="3"/><path d="M52 31 l6 6 l11 -12" fill="none" stroke="#2e8b57" '
               'stroke-width="4" stroke-linecap="round"/>',
    "opinion": '<path d="M42 16 h36 v24 h-20 l-9 8 v-8 h-7 z" fill="#ffffff" stroke="#1d4e89" stroke-width="3" '
               'stroke-linejoin="round"/><path d="M50 25 h20 M50 32 h14" stroke="#2e6bb0" stroke-width="3" '
               'stroke-linecap="round"/>',
    "expert": '<circle cx="60" cy="22" r="9" fill="#ffffff" stroke="#1d4e89" stroke-width="3"/>'
              '<path d="M44 50 c0 -12 8 -17 16 -17 c8 0 16 5 16 17 z" fill="#ffffff" stroke="#1d4e89" '
              'stroke-width="3"/>',
    "key": '<circle cx="50" cy="30" r="9" fill="#ffffff" stroke="#1d4e89" stroke-width="3"/>'
           '<path d="M59 30 h18 M71 30 v7 M76 30 v5" stroke="#1d4e89" stroke-width="3" stroke-linecap="round"/>',
    "state": '<rect x="44" y="14" width="32" height="36" rx="3" fill="#ffffff" stroke="#1d4e89" stroke-width="3"/>'
             '<path d="M50 24 l4 4 l7 -7 M50 38 l4 4 l7 -7" fill="none" stroke="#2e8b57" stroke-width="3"/>'
             '<path d="M64 25 h7 M64 39 h7" stroke="#2e6bb0" stroke-width="3"/>',
    "review": '<circle cx="56" cy="28" r="12" fill="#ffffff" stroke="#1d4e89" stroke-width="3"/>'
              '<path d="M65 37 l11 11" stroke="#1d4e89" stroke-width="5" stroke-linecap="round"/>',
    "summary": '<rect x="42" y="14" width="36" height="36" rx="3" fill="#ffffff" stroke="#1d4e89" stroke-width="3"/>'
               '<path d="M50 44 v-10 M58 44 v-18 M66 44 v-13 M74 44 v-22" stroke="#2e6bb0" stroke-width="4"/>',
    "upload": '<path d="M44 42 v8 h32 v-8" fill="none" stroke="#1d4e89" stroke-width="3"/>'
              '<path d="M60 42 v-28 M50 24 l10 -10 l10 10" fill="none" stroke="#2e8b57" stroke-width="4" '
              'stroke-linecap="round" stroke-linejoin="round"/>',
    "collect": '<path d="M44 42 v8 h32 v-8" fill="none" stroke="#1d4e89" stroke-width="3"/>'
               '<path d="M60 14 v28 M50 32 l10 10 l10 -10" fill="none" stroke="#e0a526" stroke-width="4" '
               'stroke-linecap="round" stroke-linejoin="round"/>',
    "cover": '<rect x="46" y="12" width="30" height="38" rx="2" fill="#1d4e89"/>'
             '<rect x="51" y="20" width="20" height="8" fill="#ffffff"/>',
    "table": '<rect x="42" y="14" width="36" height="34" fill="#ffffff" stroke="#1d4e89" stroke-width="3"/>'
             '<path d="M42 25 h36 M42 36 h36 M54 14 v34 M66 14 v34" stroke="#2e6bb0" stroke-width="2"/>',
    "print": '<rect x="48" y="12" width="24" height="12" fill="#ffffff" stroke="#1d4e89" stroke-width="3"/>'
             '<rect x="42" y="24" width="36" height="16" rx="3" fill="#ffffff" stroke="#1d4e89" stroke-width="3"/>'
             '<rect x="48" y="36" width="24" height="14" fill="#ffffff" stroke="#1d4e89" stroke-width="3"/>',
}

BUTTONS = [
    ("dwxx", "单位信息", "unit"),
    ("sqly", "申请理由", "text"),
    ("qjxmtb", "抢救项目填报", "rescue"),
    ("bhxmtb", "保护项目填报", "protect"),
    ("czyj", "财政意见", "opinion"),
    ("dayj", "档案意见", "opinion"),
    ("zjsh", "专家审核", "review"),
    ("cshzb", "初审汇总表", "summary"),
    ("zbhz", "转报汇总表", "summary"),
    ("zjsz", "专家设置", "expert"),
    ("zjqx", "专家权限", "key"),
    ("shzt", "审核状态", "state"),
    ("shly", "审核理由", "text"),
    ("sjsb", "数据上报", "upload"),
    ("sjsj", "数据收集", "collect"),
    ("fm", "封面", "cover"),
    ("qjmxb", "抢救明细表", "table"),
    ("bhmxb", "保护明细表", "table"),
    ("shyjb", "审核意见表", "opinion"),
    ("jbqkb", "基本情况表", "table"),
    ("dy", "打印", "print"),
]


def svg(caption, icon, hover):
    frame = ('<rect x="3" y="3" width="114" height="96" rx="10" fill="#fff8e6" stroke="#e0a526" stroke-width="4"/>'
             if hover else
             '<rect x="5" y="6" width="114" height="96" rx="11" fill="#000000" opacity="0.10"/>'
             '<rect x="3" y="3" width="114" height="96" rx="10" fill="#ffffff" stroke="#8aa4c8" stroke-width="2"/>')
    size = 15 if len(caption) <= 5 else 13
    shift = -2 if hover else 0
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="108" height="94" viewBox="0 0 120 104">\n{frame}\n'
            f'<g transform="translate(0,{shift})">{ICONS[icon]}</g>\n'
            f'<rect x="10" y="62" width="100" height="28" rx="7" fill="#1d4e89"/>\n'
            f'<text x="60" y="{81 if size == 15 else 80}" font-family="Noto Sans CJK SC" font-size="{size}" '
            f'font-weight="bold" fill="#ffffff" text-anchor="middle">{caption}</text>\n</svg>\n')


def main():
    for name, caption, icon in BUTTONS:
        for hover in (False, True):
            path = os.path.join(PIC, f"btn_m_{name}{'_hover' if hover else ''}.svg")
            with open(path, "w", encoding="utf-8") as f:
                f.write(svg(caption, icon, hover))


if __name__ == "__main__":
    main()
