import { useMemo, useState } from 'react';
import { Plus } from 'lucide-react';
import { Button } from '../../components/ui/button';
import { ANIMATIONS } from '../../registry/animations';
import { filterAnims } from '../../registry/filter';

/** Every module, searched like the catalogue (title, English title, tags, summary), each with "添加". */
export function ModulePicker({ onAdd }: { onAdd: (id: string) => void }) {
  const [keyword, setKeyword] = useState('');
  const found = useMemo(() => filterAnims(ANIMATIONS, keyword, null), [keyword]);
  return (
    <section aria-label="添加动画" className="flex min-h-0 flex-col gap-2 rounded-lg border bg-card p-3 text-card-foreground">
      <input
        type="text"
        autoFocus
        value={keyword}
        onChange={(event) => setKeyword(event.target.value)}
        placeholder="搜索标题 / 标签 / 摘要…"
        aria-label="搜索要添加的动画"
        autoComplete="off"
        spellCheck={false}
        className="h-8 rounded-md border border-input bg-transparent px-2 py-1 text-sm outline-none placeholder:text-muted-foreground focus-visible:border-ring focus-visible:ring-1 focus-visible:ring-ring"
      />
      <ul className="flex min-h-0 flex-col gap-1 overflow-y-auto" data-testid="picker-results">
        {found.map((anim) => (
          <li key={anim.id} data-anim-id={anim.id} className="flex items-center gap-2 rounded p-1 hover:bg-muted/50">
            <img src={anim.thumb} alt="" className="aspect-[4/3] w-12 shrink-0 rounded border object-cover" />
            <span className="min-w-0 flex-1 truncate text-sm">{anim.title}</span>
            <Button variant="outline" aria-label={`添加 ${anim.title}`} onClick={() => onAdd(anim.id)}>
              <Plus />
              添加
            </Button>
          </li>
        ))}
        {found.length === 0 && <li className="p-2 text-xs text-muted-foreground">没有匹配「{keyword}」的动画</li>}
      </ul>
    </section>
  );
}
